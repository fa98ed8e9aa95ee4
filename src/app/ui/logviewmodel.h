#pragma once

#include "frame/logring.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <deque>
#include <functional>

namespace tovana {

// The lines of a LogRing as a list, oldest first, following the ring: new
// lines are inserted at the end, lines the ring has dropped leave the front.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by LogViewState")

public:
    enum Role { TextRole = Qt::UserRole + 1, LevelRole, LevelNameRole, TimeRole, CategoryRole, CoreRole, SeqRole };

    explicit LogListModel(LogRing *ring, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const LogLine &line(int row) const { return m_lines[std::size_t(row)]; }
    // Takes in what the ring received since the last call (also called on
    // the ring's linesAdded).
    void update();

private:
    QPointer<LogRing> m_ring;
    std::deque<LogLine> m_lines;
    quint64 m_lastSeq = 0;
};

// Shown lines: those at or above the chosen level whose text or category
// contains the search text (trimmed, any case).
class LogFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by LogViewState")

public:
    explicit LogFilterModel(QObject *parent = nullptr);

    // 0 every line, 1 warnings and errors, 2 errors only.
    int minimumLevel() const { return m_minimumLevel; }
    void setMinimumLevel(int level);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_minimumLevel = 0;
    QString m_search;
};

// The state of the log screen: the filtered lines, the level filter and the
// search, the screen's texts in the catalogue's language, and the
// diagnostics the user can copy.
class LogViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *lines READ lines CONSTANT)
    Q_PROPERTY(int levelFilter READ levelFilter WRITE setLevelFilter NOTIFY levelFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY countsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY countsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QStringList levelLabels READ levelLabels NOTIFY textsChanged)

public:
    static constexpr int kDiagnosticLines = 500;

    explicit LogViewState(QObject *parent = nullptr);
    // Over another ring (tests).
    explicit LogViewState(LogRing *ring, QObject *parent = nullptr);

    QAbstractItemModel *lines() const;
    LogListModel *allLines() const { return m_model; }
    int levelFilter() const;
    void setLevelFilter(int level);
    QString searchText() const;
    void setSearchText(const QString &text);
    int shownCount() const;
    int totalCount() const;
    QString countText() const;
    QString emptyText() const;
    QVariantMap texts() const { return m_texts; }
    QStringList levelLabels() const;

    // The texts of the screen in a catalogue's language ("vi", "en", "zh...").
    static QVariantMap textsFor(const QString &language);

    // App version, OS, core version, connection mode and the last 500 lines,
    // all masked.
    QString diagnosticsText() const;
    // Puts diagnosticsText() on the clipboard (when there is one) and returns it.
    Q_INVOKABLE QString copyDiagnostics();

    // Where the core version comes from (tests); by default the loaded
    // core's version, "not loaded" while it is not.
    void setCoreVersionSource(std::function<QString()> source) { m_coreVersion = std::move(source); }

signals:
    void levelFilterChanged();
    void searchTextChanged();
    void countsChanged();
    void textsChanged();

private:
    void refreshTexts();

    LogRing *m_ring;
    LogListModel *m_model;
    LogFilterModel *m_filter;
    QVariantMap m_texts;
    QString m_language;
    std::function<QString()> m_coreVersion;
};

}
