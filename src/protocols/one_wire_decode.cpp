/*
 * Decodes a 1-Wire DQ trace into reset, presence and byte rows, naming thermometer commands.
 * OneWireDecoder walks low pulses forward from the marker. A pulse of 450 µs or longer is a reset,
 * the first short pulse after a reset is presence, and the rest are bit slots, least significant
 * first, where a pulse under 15 µs reads 1. describe keeps a pending command so the bytes after a
 * known command are numbered. The search and power flags it sets change how many slots make a bit
 * or a byte. OneWireDecode rejects sample periods above 5 µs before decoding.
 */
#include "one_wire.h"

#include "user_error.h"

namespace tralvex {

// Each entry holds the code, the number of following bytes, the direction and the label; entries
// with zero following bytes start no numbering.
const std::array<TDeviceInfo, 11> kThermometerCommands = {{
    {0xF0, 8, 1, "SEARCH ROM (Поиск всех ID)"},
    {0x33, 8, 1, "READ ROM (Чтение ID)"},
    {0x55, 8, 0, "MATCH ROM (Выбрать устройство с ID)"},
    {0xCC, 0, 1, "SKIP ROM (Пропуск процедуры сравнения ID)"},
    {0xEC, 0, 1, "ALARM SEARCH (Вызов всех термометров T>Talarm)"},
    {0x44, 0, 1, "CONVERT T (Запустить процесс преобразования T)"},
    {0x4E, 2, 0, "WRITE SCRATCHPAD (Запись Th и Tl)"},
    {0xBE, 9, 1, "READ SCRATCHPAD (Чтение ОЗУ)"},
    {0x48, 0, 1, "COPY SCRATCHPAD (Запись Th и Tl из ОЗУ в EEPROM)"},
    {0xB8, 0, 1, "RECALL E (Чтение Th и Tl из EEPROM в ОЗУ)"},
    {0xB4, 1, 1, "READ POWER SUPPLY (Паразитное питание на линии?)"},
}};

std::string OneWireCodeText(const OneWireRow& row) {
    switch (row.kind) {
    case OneWireKind::Reset:
        return "Rst";
    case OneWireKind::Presence:
        return "Prn";
    case OneWireKind::Byte:
        break;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Example: 0x4E gives "4E".
    return {kHex[row.value >> 4], kHex[row.value & 15]};
}

namespace {

constexpr double kResetMin = 450.0; // µs: a low pulse this long or longer is a reset
constexpr double kOneMax = 15.0;    // µs: a slot's low pulse shorter than this reads 1

// A command of the family whose following bytes are being numbered.
struct PendingCommand {
    std::uint8_t code = 0;
    std::uint8_t count = 0;
    std::uint8_t number = 0;
    std::uint8_t direction = 0;
    bool active = false;
};

class OneWireDecoder {
public:
    OneWireDecoder(const LogicTrace& dq, std::size_t marker, OneWireDevice device)
        : dq_(dq), n_(dq.size()), marker_(marker), device_(device), p_(marker) {}

    std::vector<OneWireRow> run(std::size_t rowLimit) {
        Pulse pulse;
        // Short pulses before the first reset are skipped and produce no rows.
        do {
            pulse = measureLow();
        } while (pulse.found && pulse.length < kResetMin);
        if (!pulse.found)
            throw UserError("Невозможно произвести декодирование временной диаграммы\r\nтак как не найден ни один "
                            "импульс сброса (инициатор обмена -\r\nсигнал низкого уровня длительностью более 480 "
                            "мкс).");
        reset(pulse);
        // One readByte can add a reset and a presence row besides its byte, so the count can pass
        // rowLimit and is trimmed below.
        while (p_ < n_ && rows_.size() < rowLimit)
            readByte();
        if (rows_.size() > rowLimit)
            rows_.resize(rowLimit);
        return std::move(rows_);
    }

private:
    struct Pulse {
        bool found = false; // false once the line stays high to the end of the trace
        std::size_t start = 0;
        double length = 0; // µs
    };

    // The next low pulse; a marker standing inside a low pulse measures it from the marker.
    Pulse measureLow() {
        // The marker sample counts only on the first call, while p_ still equals the marker; later
        // calls skip the high run to the next falling edge.
        if (!(p_ == marker_ && p_ < n_ && !dq_.high(p_)))
            p_ = RunEnd(dq_, p_, n_, true);
        Pulse pulse;
        if (p_ >= n_)
            return pulse;
        pulse.found = true;
        pulse.start = p_;
        p_ = RunEnd(dq_, p_, n_, false);
        // Example: a 5 µs period, start 100 and end 196 give 480 µs, a reset.
        pulse.length = static_cast<double>(p_) * dq_.period - static_cast<double>(pulse.start) * dq_.period;
        return pulse;
    }

    double timeOf(const Pulse& pulse) const { return static_cast<double>(pulse.start) * dq_.period; }

    void reset(const Pulse& pulse) {
        rows_.push_back(
            {OneWireKind::Reset, 0, "Reset pulse (Импульс сброса - инициализация обмена)", pulse.start, timeOf(pulse)});
        presenceExpected_ = true;
        // A reset clears any pending command, so numbering of its following bytes stops there.
        pending_ = PendingCommand{};
        search_ = false;
        power_ = false;
    }

    void readByte() {
        int bit = 0;
        std::uint8_t value = 0;
        int skip = 0;
        Pulse first;
        while (bit < 8 && p_ < n_) {
            const Pulse pulse = measureLow();
            if (!pulse.found)
                return;
            // A reset inside a byte discards the bits gathered so far and starts a fresh byte
            // after it.
            if (pulse.length >= kResetMin) {
                bit = 0;
                value = 0;
                skip = 0;
                reset(pulse);
                continue;
            }
            if (presenceExpected_) {
                rows_.push_back({OneWireKind::Presence, 0, "Presence (Импульс присутствия устройства на шине)",
                                 pulse.start, timeOf(pulse)});
                presenceExpected_ = false;
                continue;
            }
            // The first slot of the byte supplies the row's sample and time; in search mode it is
            // the first of the three-slot group.
            if (bit == 0 && skip == 0)
                first = pulse;
            // During a search each bit takes three slots; the third is the master's direction bit.
            if (search_) {
                // Three slots per bit: skip goes 3 to 2 and 2 to 1 (both skipped), then 1 to 0,
                // and only that third slot's level is kept.
                if (skip == 0)
                    skip = 3;
                if (--skip != 0)
                    continue;
            }
            if (pulse.length < kOneMax)
                value = static_cast<std::uint8_t>(value | (1u << bit));
            // While READ POWER SUPPLY is pending, one slot completes the byte, so its value is 0
            // or 1.
            bit = power_ ? 8 : bit + 1;
        }
        // A byte cut off by the end of the trace never reaches eight bits and is dropped.
        if (bit == 8)
            addByte(value, first);
    }

    void addByte(std::uint8_t value, const Pulse& first) {
        OneWireRow row{OneWireKind::Byte, value, "", first.start, timeOf(first)};
        if (device_ == OneWireDevice::Thermometer)
            describe(row);
        rows_.push_back(std::move(row));
    }

    void describe(OneWireRow& row) {
        // With no command pending, the byte is looked up; a byte matching no code gets an empty
        // description.
        if (!pending_.active) {
            for (const TDeviceInfo& info : kThermometerCommands) {
                if (info.code != row.value)
                    continue;
                row.description = info.description;
                if (info.following > 0) {
                    pending_ = {info.code, info.following, 0, info.direction, true};
                    search_ = info.code == 0xF0;
                    power_ = info.code == 0xB4;
                }
                return;
            }
            return;
        }
        // Example: after 0xBE (nine following, direction 1) the next bytes read "WR byte № 0"
        // through "WR byte № 8", then lookup resumes.
        row.description =
            std::string(pending_.direction == 1 ? "WR byte № " : "RD byte № ") + std::to_string(pending_.number);
        if (++pending_.number == pending_.count) {
            pending_ = PendingCommand{};
            search_ = false;
            power_ = false;
        }
    }

    const LogicTrace& dq_;
    std::size_t n_;
    std::size_t marker_;
    OneWireDevice device_;
    std::size_t p_;
    std::vector<OneWireRow> rows_;
    bool presenceExpected_ = false;
    PendingCommand pending_;
    bool search_ = false;
    bool power_ = false;
};

} // namespace

std::vector<OneWireRow> OneWireDecode(const LogicTrace& dq, std::size_t startSample, OneWireDevice device,
                                      std::size_t rowLimit) {
    // A 5 µs period is 200 kHz.
    if (dq.period > 5.0)
        throw UserError("Для декодирования временной диаграммы необходимо чтобы \r\nчастота дискретизации была как "
                        "минимум 200кГц (Тд<=5мкс).");
    return OneWireDecoder(dq, startSample, device).run(rowLimit);
}

} // namespace tralvex
