#pragma once

#include <QDialog>

class QLabel;

namespace tralvex {

// The modal about window: program name, version, author, a link to write an e-mail and one to
// the product's site (both opened by the system's handler), and an OK button.
class TfmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kMailAddress = "support@tralvex.example";
    static constexpr const char* kSiteAddress = "https://tralvex.example";

    explicit TfmAbout(QWidget* parent = nullptr);

    // The project's version, "0.1.0".
    static QString version();
};

} // namespace tralvex
