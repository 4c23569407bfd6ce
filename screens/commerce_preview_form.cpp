#include "screens/commerce_preview_form.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <exception>
#include <memory>
#include <utility>

#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "graphics/stretch.h"
#include "imaging/format_registry.h"
#include "platform/qt/bitmap_image.h"
#include "screens/preview_host.h"

namespace {

// The picture file stretched to width x height, colour on colour as the platform's stretched
// draw does; transparent parts show the window's black. Throws when the file cannot be read.
QImage StretchedPicture(const std::string& file, int width, int height)
{
    const imaging::Picture picture = imaging::LoadPicture(file);
    const Bitmap pixels = picture.Flatten(clBlack);
    Bitmap stretched(width, height);
    StretchCopy(stretched, 0, 0, width, height, pixels, 0, 0, pixels.Width(), pixels.Height());
    // The copy leaves the bitmap's bytes behind: the label keeps its own pixels.
    return platform::qt::WrapBitmap(std::as_const(stretched)).copy();
}

// The saver's name as the desktop shows the program: its file name without extension (a
// name with "~" may be a short alias, whose display name is the long one).
std::string SaverDisplayName()
{
    std::string name = ExtractFileName(ProgramFileName());
    if (name.find('~') != std::string::npos)
        name = GetDisplayName(ProgramFileName());
    return FileNameWithoutExt(name);
}

}  // namespace

TCommercePreviewForm::TCommercePreviewForm()
{
    setWindowTitle(QStringLiteral("CommercePreviewForm"));
    resize(696, 480);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setGeometry(8, 8, 48, 16);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    Label1->setFont(font);
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Label1->hide();

    Image1 = new QLabel(this);
    Image1->setGeometry(4, 4, kImageWidth, kImageHeight);
}

void TCommercePreviewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TCommercePreviewForm::FormShow()
{
    try {
        Image1->setPixmap(QPixmap::fromImage(StretchedPicture(SaverSetting.Build_StaticImage, kImageWidth, kImageHeight)));
    } catch (const std::exception&) {
        // No picture: the window stays black. The label learns the saver's name but stays hidden.
        Label1->setText(QString::fromStdString(SaverDisplayName()));
    }
}

std::unique_ptr<QWidget> CreateCommercePreviewForm()
{
    auto form = std::make_unique<TCommercePreviewForm>();
    if (!ShowPreviewInHost(*form, HostWindow))
        return nullptr;
    return form;
}
