#include "uart.h"

#include "user_error.h"

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

// Calls visit(position of the change, length of the run it ends, whether that run was low) for
// every level change after the first one.
template <typename Visit> void ForEachRun(const LogicTrace& t, Visit&& visit) {
    const std::size_t n = t.size();
    if (n < 2)
        return;
    bool level = t.high(0);
    std::size_t i = RunEnd(t, 1, n, level);
    if (i >= n)
        return;
    std::size_t e = i;
    level = !level;
    while ((i = RunEnd(t, e + 1, n, level)) < n) {
        visit(i - e, !level);
        e = i;
        level = !level;
    }
}

} // namespace

int UartEstimateBaud(const LogicTrace& line, std::string_view channelName) {
    const std::size_t n = line.size();
    if (n == 0)
        throw UserError("Невозможно рассчитать скорость обмена, так как\r\nнет данных по выбранному каналу: " +
                        std::string(channelName) +
                        ".\r\n\r\nПеред расчетом скорости обмена необходимо произвести измерение сигнала,\r\n"
                        "после чего на основании временной диаграммы по выбранному каналу\r\n"
                        "произвести расчет скорости обмена.");

    std::size_t pulses = 0;
    std::size_t minLow = n;
    ForEachRun(line, [&](std::size_t w, bool low) {
        if (low) {
            ++pulses;
            minLow = std::min(minLow, w);
        }
    });
    if (pulses < 5)
        throw UserError("Невозможно рассчитать скорость обмена из-за того, что\r\nна временной диаграмме не "
                        "достаточно импульсов сигнала,\r\nчто может быть вызвано многократным превышением "
                        "частоты\r\nдискретизации над частотой (скоростью) обмена.\r\n\r\nУменьшите частоту "
                        "дискретизации в несколько раз,\r\nнапример 5мкс (Fд=0,2 МГц) -> 20мкс (Fд=50 КГц).");
    if (minLow < 2)
        throw UserError("Невозможно рассчитать скорость обмена из-за того, скорость\r\nобмена практически "
                        "соизмерима с частотой дискретизации,\r\nчто существенно уменьшает точность "
                        "вычисления.\r\n\r\nУвеличите частоту дискретизации в несколько раз,\r\nнапример 0,1мс (10 "
                        "КГц) -> 20мкс (50 КГц).");

    // Runs shorter than 1.4 of the shortest low pulse are taken as one bit long.
    double sum[2] = {0, 0};
    std::size_t count[2] = {0, 0};
    ForEachRun(line, [&](std::size_t w, bool low) {
        if (static_cast<double>(w) / static_cast<double>(minLow) < 1.4) {
            sum[low] += static_cast<double>(w);
            ++count[low];
        }
    });
    // Every qualifying low run exists (the shortest one itself); a line whose high runs are all
    // longer than a bit gives no second mean, and no rate.
    if (count[0] == 0)
        throw UserError("Невозможно рассчитать скорость обмена, так как\r\nна временной диаграмме нет импульсов "
                        "высокого уровня\r\nдлительностью в один бит.");
    const double bitSamples = (sum[1] / count[1] + sum[0] / count[0]) / 2.0;
    double baud = 1e6 / (bitSamples * line.period);
    for (int rate : kUartStandardBauds) {
        if (std::abs(rate - baud) / baud < 0.05) {
            baud = rate;
            break;
        }
    }
    return static_cast<int>(std::nearbyint(baud));
}

} // namespace tralvex
