#pragma once

#include <QDialog>

class QLabel;

namespace tralvex {

// The modal about window: program name, version, author, a link to write an e-mail and one to
// the product's site (both opened by the system's handler), and an OK button.
class TfmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kMailAddress = TRALVEX_SUPPORT_MAIL; // empty: no link
    static constexpr const char* kSiteAddress = TRALVEX_WEBSITE;      // empty: no link

    explicit TfmAbout(QWidget* parent = nullptr);

    // The project's version, "0.1.0".
    static QString version();
};

} // namespace tralvex
