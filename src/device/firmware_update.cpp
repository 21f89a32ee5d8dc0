/*
 * Reads firmware images from files or byte vectors, refusing oversized ones and ones too short to
 * hold a version, and drives the update over a UsbSession. RunFirmwareUpdate first asks for the
 * status byte, moves a measuring instrument into the loader and checks that the loader reports
 * itself. It then sends the image as numbered blocks, each a header, the data in pieces and a
 * one-byte acknowledgement. Closing headers of length 0 and a final update-mode command follow.
 * Every failure ends in a UserError carrying one of the texts defined here, and progress and
 * status reach the optional observer callbacks.
 */
#include "firmware_update.h"

#include "user_error.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>

namespace tralvex {

const char* const kFirmwareSizeErrorText =
    "Невозможно открыть файл.+\r\nВозможно, выбранный файл не является прошивкой.\r\n"
    "Размер файла прошивки не должен превышать 16 КБайт.";

const char* const kFirmwareTooShortText = "Файл слишком мал для прошивки: в нём нет даже двух байтов номера версии.\r\n"
                                          "Возможно, выбранный файл не является прошивкой.";

const char* const kLoaderNotEnteredText =
    "Не удалось перейти в режим обновления.\r\n\r\nВозможные причины:\r\n"
    "Устройство не было подключено до запуска программы или\r\nустройство сейчас находится в выключенном состоянии.";

const char* const kUpdateFailedText = "Не удалось произвести обновление ПО.\r\n\r\nВозможные причины:\r\n"
                                      "Устройство не было подключено до запуска программы или\r\n"
                                      "устройство сейчас находится в выключенном состоянии.\r\n"
                                      "Если устройство включено правильно, то, возможно, произошел\r\n"
                                      "сбой при обмене данными или прошивке данных.\r\n"
                                      "В этом случае отключите его от компьютера и закройте программу,\r\n"
                                      "после чего заново подключите устройство к компьютеру\r\n"
                                      "и снова запустите обновление.";

const char* const kUpdateLoadingLoaderText = "Загрузка модуля обновления.";
const char* const kUpdateLoadingImageText = "Загрузка новой прошивки...";
const char* const kUpdateDoneText = "Загрузка нового ПО выполнена успешно!";

namespace {

constexpr std::size_t kFirmwareVersionSize = 2;
constexpr auto kLoaderStartPause = std::chrono::milliseconds(100);
constexpr auto kAcknowledgePause = std::chrono::milliseconds(60);

} // namespace

FirmwareImage ReadFirmwareImage(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing path, a directory or an error from the filesystem query all read as false and get
    // the same refusal as an oversized file.
    if (!std::filesystem::is_regular_file(path, ec))
        throw UserError(kFirmwareSizeErrorText);
    std::ifstream in(path, std::ios::binary | std::ios::in); // read-only: a write-protected image is fine
    if (!in)
        throw UserError(kFirmwareSizeErrorText);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg reports -1 on failure, which the negative check catches.
    if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxFirmwareSize)
        throw UserError(kFirmwareSizeErrorText);
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is then refused as too short by FirmwareImageFromBytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw UserError(kFirmwareSizeErrorText);
    return FirmwareImageFromBytes(std::move(bytes));
}

FirmwareImage FirmwareImageFromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.size() > kMaxFirmwareSize)
        throw UserError(kFirmwareSizeErrorText);
    FirmwareImage image;
    image.bytes = std::move(bytes);
    // Every image ends with its version; anything shorter is not firmware, and flashing it would
    // leave the instrument without a working program.
    if (image.bytes.size() < kFirmwareVersionSize)
        throw UserError(kFirmwareTooShortText);
    // Major is the second-to-last byte and minor the last: an image ending in 0x02 0x05 gives
    // major 2, minor 5.
    image.version = FirmwareVersion{image.bytes[image.bytes.size() - 2], image.bytes[image.bytes.size() - 1]};
    return image;
}

void RunFirmwareUpdate(UsbSession& session, Clock& clock, const std::vector<std::uint8_t>& image,
                       const FirmwareUpdateObserver& observer) {
    auto status = [&](const char* text) {
        if (observer.status)
            observer.status(text);
    };
    auto progress = [&](int position) {
        if (observer.progress)
            observer.progress(position);
    };
    // Yields a value only when exactly one byte arrives; a timeout or a failed read gives nullopt.
    auto readByte = [&]() -> std::optional<std::uint8_t> {
        std::uint8_t reply = 0;
        if (session.UsbRead(&reply, 1) != 1)
            return std::nullopt;
        return reply;
    };

    // Both size checks run before the first write, so a bad image leaves the instrument untouched.
    if (image.size() > kMaxFirmwareSize)
        throw UserError(kFirmwareSizeErrorText);
    if (image.size() < kFirmwareVersionSize)
        throw UserError(kFirmwareTooShortText);
    progress(0);
    session.UsbWrite(CodeOnlyFrame(cmdStatus));
    const std::optional<std::uint8_t> state = readByte();
    // No answer at all: no instrument to update, whichever firmware it would run.
    if (!state)
        throw UserError(kLoaderNotEnteredText);
    if (*state == kStatusMeasuring) {
        session.UsbWrite(CodeOnlyFrame(cmdUpdateMode));
        status(kUpdateLoadingLoaderText);
        clock.sleepFor(kLoaderStartPause);
        session.UsbWrite(CodeOnlyFrame(cmdStatus));
        // A missing reply also compares unequal to the loader status, so it counts as not entering
        // the loader as well.
        if (readByte() != kStatusLoader)
            throw UserError(kLoaderNotEnteredText);
    }
    // Any other state is the loader already running: the image goes out at once.

    status(kUpdateLoadingImageText);
    const std::size_t fullBlocks = image.size() / kUpdateBlockSize;
    if (observer.progressMaximum)
        observer.progressMaximum(static_cast<int>(fullBlocks));
    std::size_t remaining = image.size();
    // One block more than the data needs: the loader takes a header of length 0 as the end, and
    // a size that is a multiple of 512 gets two of them.
    for (std::size_t block = 0; block < fullBlocks + 2; ++block) {
        // Once the data is used up, remaining is 0 and the headers carry length 0. For example, a
        // 1000-byte image with 512-byte blocks gives fullBlocks 1 and three headers of lengths
        // 512, 488 and 0. A 1024-byte image gives four headers: 512, 512, 0 and 0.
        const auto length = static_cast<std::uint16_t>(std::min(remaining, kUpdateBlockSize));
        const CommandBytes header = UpdateBlockHeader(static_cast<std::uint8_t>(block), length);
        if (session.UsbWrite(header) != header.size())
            throw UserError(kUpdateFailedText);
        progress(static_cast<int>(block));
        // For the closing headers this offset lies past the end of the image, but their length of
        // 0 keeps the piece loop from touching it.
        const std::size_t offset = kUpdateBlockSize * block;
        for (std::size_t sent = 0; sent < length;) {
            // Each block's data goes out in writes of at most kUpdatePieceSize bytes, and a short
            // write of any piece aborts the update.
            const std::size_t piece = std::min<std::size_t>(length - sent, kUpdatePieceSize);
            if (session.UsbWrite(image.data() + offset + sent, piece) != piece)
                throw UserError(kUpdateFailedText);
            sent += piece;
        }
        remaining -= length;
        // The pause goes through the given clock, so an instant clock in tests skips it.
        clock.sleepFor(kAcknowledgePause);
        const std::optional<std::uint8_t> ack = readByte(); // a missing acknowledgement is a failure too
        if (!ack || *ack == 0)
            throw UserError(kUpdateFailedText);
    }
    // The update-mode command sent after the last header is the switch back in the header's
    // sequence; its result is not checked.
    session.UsbWrite(CodeOnlyFrame(cmdUpdateMode));
    status(kUpdateDoneText);
}

} // namespace tralvex
