// Interim: bus A idle, no triggers. Replaced by the logic capture model.
#include "logic_engine.h"

#include "scenario.h"

#include <cstring>

namespace tralvex::sim {

LogicScenario LogicScenario::builtIn() { return {}; }

LogicScenario parseLogicScenario(const IniSection& section) {
    LogicScenario s;
    for (const auto& [key, value] : section) {
        if (key == "loopback")
            s.loopback = value == "1";
        else
            throw ScenarioError("Сценарий, раздел [logic]: неизвестный ключ " + key + ".");
    }
    return s;
}

LogicEngine::LogicEngine(LogicScenario scenario) : scenario_(std::move(scenario)) {}

void LogicEngine::setGeneratorBlock(std::uint8_t block, const std::uint8_t* data128) {
    std::memcpy(pattern_.data() + kBlockSize * (block & 7u), data128, kBlockSize);
}

void LogicEngine::releaseOutputs(double) {}

std::optional<LogicCapturePlan> LogicEngine::startCapture(const std::uint8_t* command11, double now) {
    LogicCapturePlan plan;
    double period = LogicPeriodFromCode(command11[2], command11[3], command11[1] & 0x0F) * 1e-6;
    plan.readyAt = now + 1024 * period;
    return plan;
}

} // namespace tralvex::sim
