// The customer support window.
#include "shell/frm_support.h"

#include <QDesktopServices>
#include <QUrl>
#include <functional>

#include "endpoints.h"
#include "shell/info_parts.h"
#include "shell/tool_pictures.h"
#include "shell/window_parts.h"

namespace {

// Builds a fixed-size dialog from twips measurements and wires its buttons to the desktop's mail
// and web handlers, to a tutorial callback and to closing. BigButton makes the three picture
// buttons, which differ only in caption, picture and left edge. The constructor creates the
// controls as children of the dialog, so Qt deletes them with it, and connects the clicks last,
// once the buttons exist. showEvent centres the window when it is shown.
constexpr double kWidth = 6675, kHeight = 3615;

QToolButton* BigButton(QWidget* parent, const QString& text, const QString& picture, double left) {
    auto* button = new QToolButton(parent);
    // Long captions break at the space nearest their middle so they fit under the picture.
    QString shown = text;
    // For "Email Technical Support" (23 characters) the middle is 11, the spaces around it are at
    // 5 and 15, and the nearer one, 15, becomes the line break. A tie goes to the earlier space;
    // with no space both searches give -1 and the caption stays whole.
    const int middle = static_cast<int>(text.size() / 2);
    const int before = static_cast<int>(text.lastIndexOf(u' ', middle));
    const int after = static_cast<int>(text.indexOf(u' ', middle));
    const int cut = before < 0  ? after
                    : after < 0 ? before
                                : (middle - before <= after - middle ? before : after);
    if (text.size() > 12 && cut > 0) shown[cut] = u'\n';
    button->setText(shown);
    // Screen readers get the caption without the line break.
    button->setAccessibleName(text);
    button->setIcon(QIcon(SupportPicture(picture, 64)));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    PlaceTwips(button, left, 1290, 1995, 1050);
    return button;
}

}  // namespace

frmSupport::frmSupport(QWidget* parent, std::function<void()> show_tutorial) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Customer Support"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // At 15 twips to the pixel this is 445 by 241 pixels.
    setFixedSize(kWidth / 15, kHeight / 15);
    // The help window opened from here stays usable while this window is open.
    setWindowModality(Qt::WindowModal);

    Image1 = new QLabel(this);
    Image1->setPixmap(SupportPicture(QStringLiteral("Support"), 48));
    PlaceTwips(Image1, 180, 180, 720, 720);
    Label1 = new QLabel(
        QStringLiteral("Questions about QvSplitter? The Qv, Rerevero team is glad to help: "
                       "write to technical support, work through the tutorial, or visit the "
                       "support web site."),
        this);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    PlaceTwips(Label1, 1080, 150, kWidth - 1080 - 180, 1020);

    // Each button is 1995 wide, so left edges of 180, 2340 and 4500 leave gaps of 165 and a right
    // margin of 180.
    Command2 =
        BigButton(this, QStringLiteral("Email Technical Support"), QStringLiteral("Mail"), 180);
    Command3 = BigButton(this, QStringLiteral("Tutorial"), QStringLiteral("Tutorial"), 2340);
    Command5 = BigButton(this, QStringLiteral("Customer Support Web"), QStringLiteral("Web"), 4500);
    Label2_0 = new QFrame(this);
    Label2_0->setFrameShape(QFrame::HLine);
    Label2_0->setFrameShadow(QFrame::Sunken);
    PlaceTwips(Label2_0, 180, 2490, kWidth - 360, 30);
    Command4 = new QPushButton(QStringLiteral("E&xit"), this);
    PlaceTwips(Command4, kWidth - 180 - 1215, 2640, 1215, 375);

    connect(Command2, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:" QV_SUPPORT_EMAIL))); });
    // The lambda holds its own copy of the callback, since the constructor's parameter is gone by
    // the time of a click.
    connect(Command3, &QToolButton::clicked, this, [show_tutorial] { show_tutorial(); });
    connect(Command5, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral(QV_SUPPORT_WEB_URL))); });
    connect(Command4, &QPushButton::clicked, this, &QDialog::accept);
}

void frmSupport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
