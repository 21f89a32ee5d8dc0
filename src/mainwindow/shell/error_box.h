#pragma once
// The application's default error box: every refused action ends here with its Russian text.
// The application object shows exceptions that reach the event loop through it, and the main
// window shows the errors it catches itself (the device start-up, the settings file). Tests
// replace the function that shows the box, so nothing waits for a click.

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace tralvex {

using ErrorBoxFunction = std::function<void(QWidget* parent, const QString& text)>;

// The text of an exception as the box shows it: UTF-8, lines joined with "\r\n" become plain
// line breaks.
QString errorBoxText(const std::exception& error);

// Shows text in a critical message box titled with the application's name (or calls the
// replacement).
void showErrorBox(QWidget* parent, const QString& text);
void showErrorBox(QWidget* parent, const std::exception& error);

// Replaces the function that shows the box; an empty function restores the message box.
// Returns the previous replacement.
ErrorBoxFunction setErrorBoxFunction(ErrorBoxFunction function);

} // namespace tralvex
