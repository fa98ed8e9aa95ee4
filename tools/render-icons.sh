#!/usr/bin/env bash
# Renders the application icon src/shell/icons/hicolor/scalable/apps/tovana.svg
# into the PNG sizes desktops ask for (src/shell/icons/hicolor/<N>x<N>/apps/tovana.png).
# The PNGs are committed; run this again after changing the SVG.
#
# Renderer, the first one found:
#   1. rsvg-convert (Debian: librsvg2-bin);
#   2. a tiny Qt program (QSvgRenderer), built here with CMake against the
#      project's own Qt 6 (qt6-svg-dev): it is what made the committed PNGs,
#      as the development machines have no rsvg-convert;
#   3. ImageMagick's convert.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/src/shell/icons/hicolor"
svg="$icons/scalable/apps/tovana.svg"
sizes=(16 24 32 48 64 128 256 512)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

qt_renderer() {
  cat >"$work/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(render_icon LANGUAGES CXX)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg)
add_executable(render_icon main.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
EOF
  cat >"$work/main.cpp" <<'EOF'
// render_icon IN.svg SIZE OUT.png: the SVG scaled to SIZE x SIZE, transparent around it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int size = QByteArray(argv[2]).toInt();
    if (!renderer.isValid() || size <= 0)
        return 1;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
EOF
  cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/build" >/dev/null
  echo "$work/build/render_icon"
}

render() { # size out.png
  case "$renderer" in
    rsvg) rsvg-convert -w "$1" -h "$1" -o "$2" "$svg" ;;
    qt) XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$qt_program" "$svg" "$1" "$2" ;;
    magick) convert -background none -density 384 "$svg" -resize "$1x$1" "PNG32:$2" ;;
  esac
}

if command -v rsvg-convert >/dev/null; then
  renderer=rsvg
elif qt_program="$(qt_renderer 2>/dev/null)"; then
  renderer=qt
elif command -v convert >/dev/null; then
  renderer=magick
else
  echo "render-icons: no SVG renderer (rsvg-convert, Qt 6 with qt6-svg-dev, ImageMagick)" >&2
  exit 1
fi

for n in "${sizes[@]}"; do
  mkdir -p "$icons/${n}x${n}/apps"
  render "$n" "$icons/${n}x${n}/apps/tovana.png"
done
echo "rendered ${sizes[*]} with $renderer into $icons" >&2
