// The help window: back, forward and contents over a text browser; outside links open in
// the desktop's browser.
#include "shell/frm_help.h"

#include <QFileInfo>
#include <QShortcut>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// The browser, toolbar and shortcut are children of the window and are deleted with it.
frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("QvSplitter Help"));
    resize(760, 620);
    auto* bar = new QToolBar(this);
    browser_ = new QTextBrowser(this);
    // Web links go to the desktop's browser, while links between local help pages still open in
    // this window.
    browser_->setOpenExternalLinks(true);
    QAction* back = bar->addAction(QStringLiteral("Back"), browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QStringLiteral("Forward"), browser_, &QTextBrowser::forward);
    // Goes to the first page of the browser's history, not to a fixed file.
    bar->addAction(QStringLiteral("Contents"), browser_, &QTextBrowser::home);
    // There is no history yet; from here on the browser's two signals keep both buttons in step
    // with it.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    // A plain window, unlike a dialog, does not close on Escape by itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// Can be called again on an open window: title and text are both set anew each time, so an earlier
// "page not found" does not linger.
void frmHelp::ShowFile(const QString& path) {
    // A folder of that name counts as missing too.
    const bool found = QFileInfo(path).isFile();
    // The title tells a missing page apart without reading the window's text.
    setWindowTitle(found ? QStringLiteral("QvSplitter Help")
                         : QStringLiteral("QvSplitter Help (page not found)"));
    if (!found) {
        // The path goes into HTML, so it is escaped; a name with "<" or "&" would otherwise be
        // read as markup.
        browser_->setHtml(QStringLiteral("<h2>Help not found</h2><p>The help file <b>%1</b> "
                                         "cannot be found. Reinstall the program to restore "
                                         "it.</p>")
                              .arg(path.toHtmlEscaped()));
        return;
    }
    // Built as a local file address, so a "#" in a folder name stays part of the path instead of
    // starting an anchor.
    browser_->setSource(QUrl::fromLocalFile(path));
}
