/*
 * Converts between a mouse report and the bytes of a HID transfer, checking and stripping the
 * leading report-ID byte of output transfers and adding one to input transfers when the ID is
 * nonzero.
 */
#include "sim/FirmwareTransport.h"

#include <algorithm>

std::optional<MouseReport> reportFromOutputTransfer(std::span<const std::uint8_t> transfer, std::uint8_t reportId)
{
    // The size limit keeps the copy below inside the report.
    if (transfer.empty() || transfer.front() != reportId || transfer.size() > kMouseReportSize + 1)
        return std::nullopt;
    MouseReport report{};
    // Skips the ID byte; a 9-byte transfer fills report bytes 0 to 7, the rest staying zero.
    std::copy(transfer.begin() + 1, transfer.end(), report.begin());
    return report;
}

std::vector<std::uint8_t> inputTransferOf(const MouseReport& report, std::uint8_t reportId)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(report.size() + 1);
    if (reportId != 0)
        bytes.push_back(reportId);
    bytes.insert(bytes.end(), report.begin(), report.end());
    return bytes;
}
