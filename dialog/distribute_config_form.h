#pragma once
// The settings dialog: the saver's header (title, author, web address or a banner), the
// pages "Options", "Captions", "Exit Conditions" and "Readme", and OK / Cancel. It edits a
// few fields of SaverSetting and OK writes the settings file back with WriteSettings.
//
// The controls carry their component names as object names (findChild<QCheckBox*>
// ("CaptionCheck")). GUI thread only; the settings must be loaded before it is shown.
#include <map>
#include <memory>
#include <functional>

#include <QDialog>

#include "dialog/dialog_hooks.h"

class QCheckBox;
class TCaptionPage;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TFlatColorComboBox;

class TDistributeConfigForm : public QDialog {
    Q_OBJECT
public:
    // hooks left empty take the desktop's own (DesktopDialogHooks).
    explicit TDistributeConfigForm(DialogHooks hooks = {}, QWidget* parent = nullptr);
    ~TDistributeConfigForm() override;

    static constexpr int kClientWidth = 503;
    static constexpr int kClientHeight = 350;

    // Event handlers, named after their components and events.
    void FormShow();
    void _BtnOKClick();
    void Button1Click();
    void ShowCursorCheckClick();
    void _TextWebsiteClick(QLabel* sender);
    void BannerImageClick();

    // Components.
    QFrame* Shape1 = nullptr;
    QLabel* BannerImage = nullptr;
    QLabel* title_label = nullptr;
    QLabel* AuthorLabel = nullptr;
    QLabel* WebsiteLabel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* OptionsSheet = nullptr;
    TCaptionPage* CaptionSheet = nullptr;
    QWidget* ExitSheet = nullptr;
    QWidget* ReadmeSheet = nullptr;
    QRadioButton* OptimizationRadio = nullptr;
    QRadioButton* OriginalRadio = nullptr;
    QRadioButton* StretchRadio = nullptr;
    QRadioButton* NormalizeRadio = nullptr;
    QRadioButton* RandomizeRadio = nullptr;
    QRadioButton* IntelliRadio = nullptr;
    TFlatColorComboBox* BackcolorCb = nullptr;
    QSpinBox* IntervalEdit = nullptr;
    QSpinBox* SpeedEdit = nullptr;
    QCheckBox* PlayMusicCheck = nullptr;
    QCheckBox* CaptionCheck = nullptr;
    QCheckBox* MouseMoveCheck = nullptr;
    QCheckBox* MousePressCheck = nullptr;
    QCheckBox* KeyboardCheck = nullptr;
    QCheckBox* ShowCursorCheck = nullptr;
    QCheckBox* EscKeyCheck = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QPushButton* _BtnOK = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* _TextOrvane = nullptr;
    QLabel* _TextWebsite = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();  // the designer's part: every control, caption and position
    void OnClick(QWidget* component, std::function<void()> handler);

    DialogHooks m_hooks;
    bool m_shown = false;
    std::map<QObject*, std::function<void()>> m_clickHandlers;
};

// Creates the dialog with the desktop's hooks, centred on the screen and shown; closing
// it ends the event loop. The entry's window for run modes 1 and 2.
std::unique_ptr<QWidget> CreateDistributeConfigForm();
