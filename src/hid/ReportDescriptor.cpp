/*
 * Walks a HID report descriptor item by item, sums the bits of each top-level collection's input,
 * output and feature main items per report ID, and then picks the longest report of each kind.
 * DescriptorParser keeps the current global state, a push stack, the first pending usage and the
 * collection depth. Each Collection item at depth 0 adds an entry to two parallel vectors,
 * collections_ and reports_, which finish() reads index by index.
 */
#include "hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <map>

namespace {

// Item prefix: bits 0-1 size code, bits 2-3 type, bits 4-7 tag.
constexpr uint8_t kLongItemPrefix = 0xFE;
// A long item is skipped whole, never read: its second byte gives the data length, so it spans 3
// plus that many bytes.
constexpr size_t kLongItemHeaderSize = 3;  // prefix, data size, long tag
constexpr uint8_t kSizeCodeFourBytes = 3;

enum class ItemType : uint8_t { main = 0, global = 1, local = 2, reserved = 3 };

enum MainTag : uint8_t {
    kInputTag = 0x8,
    kOutputTag = 0x9,
    kCollectionTag = 0xA,
    kFeatureTag = 0xB,
    kEndCollectionTag = 0xC,
};

enum GlobalTag : uint8_t {
    kUsagePageTag = 0x0,
    kReportSizeTag = 0x7,
    kReportIdTag = 0x8,
    kReportCountTag = 0x9,
    kPushTag = 0xA,
    kPopTag = 0xB,
};

enum LocalTag : uint8_t {
    kUsageTag = 0x0,
};

// Push nests at most this deep; deeper pushes are ignored.
constexpr size_t kMaxGlobalStackDepth = 64;

enum ReportKind : size_t { kInput, kOutput, kFeature, kReportKindCount };

struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

struct CollectionReports {
    // Bits per report id, for each kind of report.
    std::array<std::map<uint32_t, uint64_t>, kReportKindCount> bitsById;
};

struct PendingUsage {
    bool present = false;
    uint32_t value = 0;
    bool extended = false;  // a four-byte usage carries its page in the top half
};

// Bytes are read in little-endian order with no sign extension: {0x34, 0x12} gives 0x1234, and an
// empty span gives 0.
uint32_t littleEndianValue(std::span<const uint8_t> data)
{
    uint32_t value = 0;
    for (size_t i = 0; i < data.size(); ++i)
        value |= static_cast<uint32_t>(data[i]) << (8 * i);
    return value;
}

// Clamps at the largest uint64_t instead of wrapping.
uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

struct LongestReport {
    uint16_t byteLength = 0;
    uint8_t reportId = 0;
};

// Only a strictly longer report replaces the pick, and the map runs in ascending ID order, so ties
// keep the lowest ID. Bits round up to bytes and one byte is added for the ID: 64 bits give 9, 12
// bits give 3, and items totalling 0 bits still give 1.
LongestReport longestReport(const std::map<uint32_t, uint64_t>& bitsById)
{
    if (bitsById.empty())
        return {};
    uint64_t longestBits = 0;
    uint32_t longestId = bitsById.begin()->first;
    for (const auto& [id, bits] : bitsById) {
        if (bits > longestBits) {
            longestBits = bits;
            longestId = id;
        }
    }
    const uint64_t bytes = longestBits / 8 + (longestBits % 8 != 0 ? 1 : 0) + 1;
    return {static_cast<uint16_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint16_t>::max())),
            static_cast<uint8_t>(longestId)};
}

class DescriptorParser {
public:
    HidReportDescriptorInfo parse(std::span<const uint8_t> descriptor)
    {
        size_t offset = 0;
        while (offset < descriptor.size()) {
            const uint8_t prefix = descriptor[offset];
            if (prefix == kLongItemPrefix) {
                if (descriptor.size() - offset < kLongItemHeaderSize)
                    break;
                const size_t dataSize = descriptor[offset + 1];
                if (descriptor.size() - offset - kLongItemHeaderSize < dataSize)
                    break;
                offset += kLongItemHeaderSize + dataSize;
                continue;
            }
            const uint8_t sizeCode = prefix & 0x3;
            // Size code 3 means four data bytes; codes 0 to 2 mean that many.
            const size_t dataSize = sizeCode == kSizeCodeFourBytes ? 4 : sizeCode;
            // A short item whose data runs past the end stops the parse; items before it still
            // count.
            if (descriptor.size() - offset - 1 < dataSize)
                break;
            const uint32_t value = littleEndianValue(descriptor.subspan(offset + 1, dataSize));
            const auto type = static_cast<ItemType>((prefix >> 2) & 0x3);
            const uint8_t tag = prefix >> 4;
            switch (type) {
            case ItemType::main: mainItem(tag); break;
            case ItemType::global: globalItem(tag, value); break;
            case ItemType::local: localItem(tag, value, dataSize); break;
            case ItemType::reserved: break;
            }
            offset += 1 + dataSize;
        }
        return finish();
    }

private:
    void mainItem(uint8_t tag)
    {
        switch (tag) {
        case kInputTag: addReportBits(kInput); break;
        case kOutputTag: addReportBits(kOutput); break;
        case kFeatureTag: addReportBits(kFeature); break;
        case kCollectionTag:
            if (depth_ == 0)
                openTopLevelCollection();
            ++depth_;
            break;
        case kEndCollectionTag:
            if (depth_ > 0)
                --depth_;
            break;
        default: break;
        }
        // A usage belongs to the next main item only, so every main item, whatever its tag, drops
        // the pending one.
        usage_ = PendingUsage{};
    }

    void globalItem(uint8_t tag, uint32_t value)
    {
        switch (tag) {
        case kUsagePageTag: global_.usagePage = value; break;
        case kReportSizeTag: global_.reportSize = value; break;
        case kReportCountTag: global_.reportCount = value; break;
        case kReportIdTag:
            global_.reportId = value;
            reportIdsUsed_ = true;
            break;
        case kPushTag:
            if (stack_.size() < kMaxGlobalStackDepth)
                stack_.push_back(global_);
            break;
        case kPopTag:
            if (!stack_.empty()) {
                global_ = stack_.back();
                stack_.pop_back();
            }
            break;
        default: break;
        }
    }

    void localItem(uint8_t tag, uint32_t value, size_t dataSize)
    {
        // Only the first Usage since the last main item is kept, so a collection takes the first
        // usage listed before it.
        if (tag == kUsageTag && !usage_.present)
            usage_ = PendingUsage{true, value, dataSize == 4};
    }

    void openTopLevelCollection()
    {
        HidTopLevelCollection collection;
        // A four-byte usage carries its page in its top 16 bits, so 0xFF000001 gives page 0xFF00
        // and usage 0x0001; otherwise the current Usage Page applies, and with no pending usage
        // the usage is 0.
        collection.usagePage = static_cast<uint16_t>(usage_.extended ? usage_.value >> 16 : global_.usagePage);
        collection.usage = static_cast<uint16_t>(usage_.value);
        collections_.push_back(collection);
        reports_.emplace_back();
    }

    // Main items outside every collection belong to no top-level collection.
    void addReportBits(ReportKind kind)
    {
        if (depth_ == 0 || reports_.empty())
            return;
        // Items of nested collections add to their top-level entry, and items with the same ID add
        // up: size 8 count 3 plus size 1 count 8 gives 32 bits.
        uint64_t& bits = reports_.back().bitsById[kind][global_.reportId];
        bits = saturatingAdd(bits, static_cast<uint64_t>(global_.reportSize) * global_.reportCount);
    }

    HidReportDescriptorInfo finish()
    {
        HidReportDescriptorInfo info;
        info.reportIdsUsed = reportIdsUsed_;
        info.collections = collections_;
        // openTopLevelCollection grows collections_ and reports_ together, so index i of one
        // matches index i of the other.
        for (size_t i = 0; i < info.collections.size(); ++i) {
            const auto& bitsById = reports_[i].bitsById;
            HidTopLevelCollection& collection = info.collections[i];
            const LongestReport input = longestReport(bitsById[kInput]);
            const LongestReport output = longestReport(bitsById[kOutput]);
            const LongestReport feature = longestReport(bitsById[kFeature]);
            collection.inputReportByteLength = input.byteLength;
            collection.outputReportByteLength = output.byteLength;
            collection.featureReportByteLength = feature.byteLength;
            collection.inputReportId = input.reportId;
            collection.outputReportId = output.reportId;
            collection.featureReportId = feature.reportId;
        }
        return info;
    }

    // Global items hold for every later main item until changed or popped; stack_ keeps the pushed
    // copies.
    GlobalState global_;
    std::vector<GlobalState> stack_;
    PendingUsage usage_;
    // An End Collection at depth 0 is ignored, so extra ends cannot underflow this.
    size_t depth_ = 0;
    bool reportIdsUsed_ = false;
    std::vector<HidTopLevelCollection> collections_;
    std::vector<CollectionReports> reports_;
};

}  // namespace

HidReportDescriptorInfo parseReportDescriptor(std::span<const uint8_t> descriptor)
{
    return DescriptorParser().parse(descriptor);
}
