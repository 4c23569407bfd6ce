/*
 * Gives the dialogs a flat style sheet and a tooltip delay that can be changed at run time. The
 * delay comes from a proxy style that wraps the application's current style and answers only the
 * tooltip wake-up hint itself. A function-local QPointer remembers that proxy, so a second install
 * reuses it, and the pointer becomes null if the style is destroyed.
 */
#include "dialog/flat_style.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>

namespace {

class HintDelayStyle final : public QProxyStyle {
public:
    explicit HintDelayStyle(const QString& base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Every other hint, including other tooltip timings, still comes from the wrapped base
        // style.
        if (hint == SH_ToolTip_WakeUpDelay)
            return delay;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    int delay = 700;
};

QPointer<QStyle>& InstalledStyle()
{
    static QPointer<QStyle> style;
    return style;
}

}  // namespace

QString FlatStyleSheet()
{
    return QStringLiteral(R"(
QGroupBox {
    border: 1px solid #808080;
    margin-top: 7px;
    padding-top: 4px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 2px;
}
QComboBox {
    border: 1px solid #808080;
    background: #ffffff;
    padding: 1px 2px;
}
/* Spin boxes keep the base style's frame and arrows: a sheet that restyles them must
   draw the arrow buttons itself, and Qt then leaves them without arrows. */
QPushButton {
    border: 1px solid #808080;
    background: #f0f0f0;
    padding: 3px 10px;
}
QPushButton:default { border: 2px solid #404040; }
QPushButton:pressed { background: #d8d8d8; }
QTabWidget::pane { border: 1px solid #808080; }
QTabBar::tab {
    border: 1px solid #808080;
    border-bottom: none;
    padding: 3px 10px;
    margin-top: 2px;
    background: #e0e0e0;
}
/* The chosen page's tab stands taller and runs into its page. */
QTabBar::tab:selected {
    margin-top: 0;
    margin-bottom: -1px;
    padding-bottom: 4px;
    background: palette(window);
}
QPlainTextEdit { border: none; background: #ffffff; }
)");
}

void InstallHintDelayStyle()
{
    QPointer<QStyle>& installed = InstalledStyle();
    // A new proxy is made when none exists yet, or when something else has replaced the
    // application style since, so that the delay always lands on the style actually in use.
    if (!installed || QApplication::style() != installed.data()) {
        auto* style = new HintDelayStyle(QApplication::style()->name());
        QApplication::setStyle(style);  // the application owns it
        installed = style;
    }
}

void SetApplicationHintDelay(int ms)
{
    InstallHintDelayStyle();
    // The cast holds because the call above has just made the recorded pointer the application's
    // current style. For example, SetApplicationHintDelay(100) makes tooltips wake after 100 ms.
    static_cast<HintDelayStyle*>(InstalledStyle().data())->delay = ms;
}

int ApplicationHintDelay()
{
    // The question goes through whatever style is current, so it returns the stored delay only
    // while the proxy is installed.
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}
