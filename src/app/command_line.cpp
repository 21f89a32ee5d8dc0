/*
 * Turns the argument list into a CommandLine in one left-to-right pass and builds the help and
 * version texts printed on the console. Unknown arguments are never refused: they pass on as
 * instrument parameters in their original order.
 */
#include "command_line.h"

namespace tralvex {

CommandLine parseCommandLine(const QStringList& arguments) {
    static const QString option = QStringLiteral("--simulator");
    static const QString screenshot = QStringLiteral("--screenshot");
    static const QString recover = QStringLiteral("--recover-journal");
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option) {
            line.simulator = true;
        } else if (argument.startsWith(option + '=')) {
            line.simulator = true;
            // For "--simulator=a.ini" the text after the option and its '=' gives "a.ini";
            // "--simulator=" leaves the file empty, the same as the bare option.
            line.scenarioFile = argument.mid(option.size() + 1);
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else if (argument == QLatin1String("--version")) {
            line.version = true;
        } else if (argument == recover || argument.startsWith(recover + '=')) {
            // The spaced form takes the next argument by advancing i, so that argument is not read
            // again as a parameter. QStringList::value gives an empty string past the end, which
            // the check below reports.
            line.recoverJournal = argument == recover ? arguments.value(++i) : argument.mid(recover.size() + 1);
            if (line.recoverJournal.isEmpty())
                line.error = QStringLiteral("Параметру --recover-journal нужно имя файла.");
        } else if (argument == screenshot || argument.startsWith(screenshot + '=')) {
            const QString value = argument == screenshot ? arguments.value(++i) : argument.mid(screenshot.size() + 1);
            const qsizetype equals = value.indexOf('=');
            // Refuses a value with no '=', one starting with '=' (empty name) or one ending with
            // it (empty file). For example, "osc=a.png" gives equals 3 and splits into "osc" and
            // "a.png". A later valid option never clears an earlier error.
            if (equals <= 0 || equals == value.size() - 1)
                line.error = QStringLiteral("Параметру --screenshot нужно значение ОКНО=ФАЙЛ.");
            else
                line.screenshots.emplace_back(value.left(equals), value.mid(equals + 1));
        } else {
            line.parameters << argument;
        }
    }
    return line;
}

QString commandLineUsage(const QString& helpFile) {
    return QStringLiteral("Запуск: tralvex [--simulator[=сценарий.ini]] [параметры прибора]\n"
                          "Осциллограф, спектр анализатор, самописец и логический анализатор для USB-прибора.\n"
                          "\n"
                          "  --simulator            встроенный имитатор прибора вместо USB\n"
                          "  --simulator=файл.ini   имитатор со сценарием из файла\n"
                          "  --recover-journal=файл.dat\n"
                          "                         сохранить в файл запись самописца, прерванную\n"
                          "                         сбоем программы, и завершить работу\n"
                          "  -QZWV                  показать пункт меню «Калибровка»\n"
                          "  -h, --help             показать эту справку\n"
                          "  --version              показать версию программы\n"
                          "\n"
                          "Подробная справка: меню «Справка → Помощь» (F1), файл %1\n")
        .arg(helpFile);
}

QString versionText() {
    // TRALVEX_VERSION has to be a string-literal macro, joined to the prefix at compile time.
    return QStringLiteral("tralvex " TRALVEX_VERSION);
}

} // namespace tralvex
