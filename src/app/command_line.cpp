#include "command_line.h"

namespace tralvex {

CommandLine parseCommandLine(const QStringList& arguments) {
    static const QString option = QStringLiteral("--simulator");
    CommandLine line;
    for (const QString& argument : arguments) {
        if (argument == option) {
            line.simulator = true;
        } else if (argument.startsWith(option + '=')) {
            line.simulator = true;
            line.scenarioFile = argument.mid(option.size() + 1);
        } else {
            line.parameters << argument;
        }
    }
    return line;
}

} // namespace tralvex
