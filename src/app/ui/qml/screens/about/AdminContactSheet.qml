import QtQuick
import Tovana

// The support contact sheet ("Hỗ trợ 24/7"): open() shows it over the window.
BottomSheet {
    id: sheet
    objectName: "adminContactSheet"

    title: "Hỗ trợ 24/7"
    subtitle: "Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần."
}
