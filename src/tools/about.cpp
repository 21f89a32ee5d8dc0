/*
 * Builds the modal about dialog in code: centred labels for the name, purpose, version and author,
 * optional mail and site links, and an OK button, stacked in a vertical layout of fixed size. Link
 * clicks go to openExternal instead of Qt's own link opening.
 */
#include "about.h"
#include "error_reporter.h"

#include "open_external.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// parent owns the label and is also the connection's context, so the click handler is removed
// together with the dialog.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& url, const QString& text) {
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false); // openExternal says so when no mail program or browser takes it
    label->setAlignment(Qt::AlignHCenter);
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [parent](const QString& link) { openExternal(QUrl(link), parent); });
    return label;
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("fmAbout");
    setWindowTitle("О программе");
    setModal(true);

    auto* title = new QLabel("Tralvex", this);
    title->setObjectName("lbAboutTitle");
    QFont titleFont = title->font();
    // The title is 1.6 times the label's default point size and bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);

    auto* purpose = new QLabel("Осциллограф, спектр анализатор, самописец\nи логический анализатор", this);
    purpose->setAlignment(Qt::AlignHCenter);

    auto* versionLabel = new QLabel("Версия " + version(), this);
    versionLabel->setObjectName("lbAboutVersion");
    versionLabel->setAlignment(Qt::AlignHCenter);

    auto* author = new QLabel("Автор: Tralvex", this);
    author->setObjectName("lbAboutAuthor");
    author->setAlignment(Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("btAboutOk");
    buttons->setCenterButtons(true);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addWidget(purpose);
    layout->addSpacing(6);
    layout->addWidget(versionLabel);
    layout->addWidget(author);
    layout->addSpacing(6);
    // A build that names no address shows no link.
    if (*kMailAddress)
        layout->addWidget(
            linkLabel(this, "lbAboutMail", QStringLiteral("mailto:") + kMailAddress, "Написать письмо разработчикам"));
    if (*kSiteAddress)
        layout->addWidget(linkLabel(this, "lbAboutSite", kSiteAddress, "Сайт программы"));
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfmAbout::version() {
    // The text is fixed at build time from the TRALVEX_VERSION macro.
    return QStringLiteral(TRALVEX_VERSION);
}

} // namespace tralvex
