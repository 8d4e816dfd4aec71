#include "mouse/MouseLogic.h"

#include "hid/HidPath.h"
#include "hid/HidPathParser.h"
#include "shape/ButtonAssignmentKind.h"
#include "shape/ShapeException.h"

#include <chrono>
#include <cwchar>
#include <iterator>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Fixed pauses between requests, slept on the worker.
constexpr auto kPauseAfterModeSwitch = 50ms;
constexpr auto kPauseAfterDpiStageSwitch = 20ms;
constexpr auto kPauseAfterButtonRequest = 20ms;
constexpr auto kPauseAfterFirstMacroHalf = 100ms;

constexpr int kMacroHalfCount = 2 * kMacroSlotCount;

// The param of the connection read's own steps; the window's request comes with another.
constexpr int kOwnReadStep = 1;

// The delivered current element, or none when the delivery has no element there.
template <class T>
std::optional<T> deliveredValue(const T* data, uint32_t length, uint32_t index)
{
    if (data == nullptr || index >= length) {
        return std::nullopt;
    }
    return data[index];
}

bool isIndexBelow(int value, uint32_t count)
{
    return value >= 0 && static_cast<uint32_t>(value) < count;
}

// Moves the cursor of a private table when index is one of its elements.
void selectIfValid(ShapeBase& table, int index)
{
    if (isIndexBelow(index, table.length())) {
        table.selection().setIndex(static_cast<uint32_t>(index));
    }
}

// Stores value into the current element and notifies the other members.
template <class Shape, class Value>
void storeAndNotifyOthers(Shape& shape, const Value& value, bool force)
{
    if (auto* element = shape.tryAt(-1)) {
        *element = value;
        shape.notifyOthers(0, force);
    }
}

// Sets the current element with self-notification (not forced).
template <class Shape, class Value>
void setWithSelfNotification(Shape& shape, const Value& value)
{
    if (shape.tryAt(-1) != nullptr) {
        shape.setCurrentValue(value, 0, true, false);
    }
}

// The enumeration's filter rules, applied to the ids parsed from a notice's
// path, so that the wildcards of the configuration (product 0, interface or
// collection -1) accept arrivals as they accept the device at start-up.
bool isConfiguredDevice(const UsbInfo& configured, int32_t vendorId, int32_t productId, int32_t interfaceNumber,
                        int32_t collectionNumber)
{
    const auto numberMatches = [](int32_t wanted, int32_t actual) {
        return wanted >= 0 ? actual == wanted : wanted == -1;
    };
    if (configured.pid == 0 && configured.vid <= 0) {
        return false;
    }
    return (configured.pid == 0 || productId == configured.pid) && (configured.vid <= 0 || vendorId == configured.vid) &&
           numberMatches(configured.interface, interfaceNumber) &&
           numberMatches(configured.subdevice, collectionNumber);
}

std::wstring formatVersionText(uint16_t version)
{
    wchar_t number[16];
    std::swprintf(number, std::size(number), L"v%04x", static_cast<unsigned>(version));
    return MouseLogic::kVersionTextPrefix + std::wstring(number);
}

}  // namespace

MouseLogic::HandlerGate::Pass MouseLogic::HandlerGate::enter()
{
    std::lock_guard lock(mutex_);
    if (!open_) {
        return Pass(nullptr);
    }
    ++running_;
    return Pass(this);
}

void MouseLogic::HandlerGate::leave()
{
    std::lock_guard lock(mutex_);
    --running_;
    idle_.notify_all();
}

void MouseLogic::HandlerGate::close()
{
    std::unique_lock lock(mutex_);
    open_ = false;
    idle_.wait(lock, [this] { return running_ == 0; });
}

MouseLogic::HandlerGate::Pass::~Pass()
{
    if (gate_ != nullptr) {
        gate_->leave();
    }
}

MouseLogic::MouseLogic()
{
    mode_.bind(this, &MouseLogic::onModeChanged, false);
    effectIndex_.bind(this, &MouseLogic::onEffectIndexChanged, false);
    dpiStage_.bind(this, &MouseLogic::onDpiStageChanged, false);
    light_.bind(this, &MouseLogic::onLightChanged, false);
    dpi_.bind(this, &MouseLogic::onDpiChanged, false);
    factoryRestore_.bind(this, &MouseLogic::onFactoryReset, false);
    connectionState_.bind(this, &MouseLogic::onConnectionChanged, false);
    buttonAssignment_.bind(this, &MouseLogic::onButtonAssignment, false);
    connectionRead_.bind(this, &MouseLogic::onConnectionRead, false);
}

MouseLogic::~MouseLogic()
{
    device_.close();
    gate_.close();
}

void MouseLogic::onDeviceChange(bool arrived, const std::wstring& path)
{
    const UsbInfo* configured = usbInfo_.tryAt(-1);
    if (configured == nullptr) {
        return;
    }
    if (path.empty()) {
        const int32_t productIds[] = {configured->pid};
        const int32_t productCount = configured->pid != 0 ? 1 : 0;
        const int opened = device_.openDeviceByIds(configured->vid, productCount, productIds, configured->interface,
                                                   configured->subdevice, nullptr,
                                                   HidDevice::kApplicationAccessFlags);
        publishConnectionState(opened != 0 ? 1 : 0, true);
        return;
    }
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t interfaceNumber = -1;
    int32_t collectionNumber = -1;
    if (!parseHidDevicePath(path.c_str(), vendorId, productId, interfaceNumber, collectionNumber) ||
        !isConfiguredDevice(*configured, vendorId, productId, interfaceNumber, collectionNumber)) {
        return;
    }
    const std::wstring openPath = device_.openPath();
    const bool namesOpenNode = !openPath.empty() && hidPathNode(path) == hidPathNode(openPath);
    if (arrived) {
        // One plug gives a notice per collection of the node, and start-up's
        // own enumeration may have opened the mouse just before its notice
        // comes: reopening would drop a connection read in progress.
        if (namesOpenNode && device_.isConnected()) {
            return;
        }
        // The configured collection filter, not the notice's collection: with
        // any collection allowed, the vendor collection of the node is opened.
        const int opened = device_.openDeviceOnNode(path, configured->subdevice);
        publishConnectionState(opened != 0 ? 1 : 0, false);
    } else if (namesOpenNode) {
        device_.close();
        publishConnectionState(0, false);
    }
}

std::optional<HidOpenFailure> MouseLogic::lastOpenFailure() const
{
    return device_.lastOpenFailure();
}

void MouseLogic::publishConnectionState(int state, bool force)
{
    // Only this thread writes the connection state, and a self-notification
    // copies nothing into it, so it can be read here without the instance
    // lock. Skipping an unchanged value keeps this thread from waiting for the
    // lock, which the worker holds while onConnectionChanged runs.
    const int* current = connectionState_.tryAt(-1);
    if (current == nullptr || (!force && *current == state)) {
        return;
    }
    connectionState_.setCurrentValue(state, 0, true, force);
}

void MouseLogic::onConnectionChanged(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    open_ = deliveredValue(data, length, index) == 1;
    reading_ = false;
    silent_ = false;
    setWithSelfNotification(silence_, 0);
    if (open_) {
        startConnectionRead();
    }
}

void MouseLogic::startConnectionRead()
{
    reading_ = true;
    connectionRead_.setCurrentValue(0, kOwnReadStep, true, true);
}

void MouseLogic::onConnectionRead(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int param)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<int> step = deliveredValue(data, length, index);
    if (!step || !open_) {
        return;
    }
    if (param != kOwnReadStep) {
        if (*step == kConnectionReadRequest && !reading_) {
            startConnectionRead();
        }
        return;
    }
    if (!reading_ || *step < 0 || *step >= kConnectionReadSteps) {
        return;
    }
    // A mouse that does not answer is not read on: the next answer reads it again.
    if (!runConnectionReadStep(*step)) {
        reading_ = false;
        return;
    }
    const int done = *step + 1;
    reading_ = done < kConnectionReadSteps;
    connectionRead_.setCurrentValue(done, kOwnReadStep, reading_, true);
}

bool MouseLogic::runConnectionReadStep(int step)
{
    MouseReport reply{};
    switch (step) {
    case 0:
        probing_ = true;
        if (!query(makeGetVersionRequest(), reply)) {
            probing_ = false;
            return false;
        }
        probing_ = false;
        setWithSelfNotification(versionText_, formatVersionText(decodeVersionReply(reply)));
        return true;
    case 1:
        if (!query(makeGetModeRequest(), reply)) {
            return false;
        }
        selectIfValid(modes_, decodeModeReply(reply));
        modeRead_ = selectedModeEffects() != nullptr;
        if (LightEffectsShape* effects = selectedModeEffects()) {
            storeAndNotifyOthers(effectIndex_, static_cast<int>(effects->index()), false);
            if (const LightDat* effect = effects->tryAt(-1)) {
                storeAndNotifyOthers(light_, *effect, false);
            }
        }
        return true;
    case 2:
        readMacroTable();
        break;
    case 3:
        readDpi();
        break;
    default:
        readLight();
        // The mode goes out last: its own handler switches the mouse to it
        // and reads that mode's light, which must not come between the reads.
        if (!silent_ && modeRead_) {
            setWithSelfNotification(mode_, static_cast<int>(modes_.index()));
        }
        modeRead_ = false;
        break;
    }
    return !silent_;
}

void MouseLogic::noteAnswer(bool answered)
{
    if (!open_ || silent_ == !answered) {
        return;
    }
    silent_ = !answered;
    setWithSelfNotification(silence_, silent_ ? 1 : 0);
    if (answered && !reading_) {
        startConnectionRead();
    }
}

void MouseLogic::readMacroTable()
{
    // Without the request no reply will come: skip the 48 reads.
    if (!send(makeReadMacroTableRequest())) {
        return;
    }
    for (int replyIndex = 0; replyIndex < kMacroTableReplyCount; ++replyIndex) {
        MouseReport reply{};
        macrokey_dat_t* slot = macroTable_.tryAt(macroSlotOfHalf(replyIndex));
        if (slot == nullptr || !receive(reply)) {
            return;
        }
        applyMacroTableReply(replyIndex, reply, *slot);
    }
}

void MouseLogic::readDpi()
{
    MouseReport reply{};
    if (!query(makeGetDpiRequest(), reply)) {
        return;
    }
    const DpiReply decoded = decodeDpiReply(reply);
    selectIfValid(dpiStages_, decoded.stage);
    DpiDat* stage = dpiStages_.tryAt(-1);
    if (stage == nullptr) {
        return;
    }
    decoded.applyTo(*stage);
    storeAndNotifyOthers(dpiStage_, static_cast<int>(dpiStages_.index()), false);
    storeAndNotifyOthers(dpi_, *stage, false);
}

void MouseLogic::readLight()
{
    MouseReport reply{};
    if (query(makeGetLightRequest(), reply)) {
        if (LightEffectsShape* effects = selectedModeEffects()) {
            const LightReply decoded = decodeLightReply(reply);
            selectIfValid(*effects, decoded.effectIndex);
            if (LightDat* effect = effects->tryAt(-1)) {
                *effect = decoded.effect;
                storeAndNotifyOthers(effectIndex_, static_cast<int>(effects->index()), false);
                storeAndNotifyOthers(light_, *effect, false);
            }
        }
    }
    readStatus();
}

void MouseLogic::readStatus()
{
    MouseReport reply{};
    if (!query(makeGetStatusRequest(), reply)) {
        return;
    }
    const StatusBytes status = decodeStatusReply(reply);
    statusBytes_.setArray(status.data(), static_cast<uint32_t>(status.size()), 0, true, false);
}

void MouseLogic::onModeChanged(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<int> mode = deliveredValue(data, length, index);
    // A mode the mouse does not have is never sent to it.
    if (!mode || !isIndexBelow(*mode, modes_.length())) {
        return;
    }
    modes_.selection().setIndex(static_cast<uint32_t>(*mode));
    LightEffectsShape* effects = selectedModeEffects();
    if (effects == nullptr) {
        return;
    }
    storeAndNotifyOthers(effectIndex_, static_cast<int>(effects->index()), false);
    if (const LightDat* effect = effects->tryAt(-1)) {
        storeAndNotifyOthers(light_, *effect, true);
    }
    if (!send(makeSetModeRequest(*mode))) {
        return;
    }
    std::this_thread::sleep_for(kPauseAfterModeSwitch);
    readLight();
}

void MouseLogic::onEffectIndexChanged(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<int> effectIndex = deliveredValue(data, length, index);
    LightEffectsShape* effects = selectedModeEffects();
    // An effect the mode does not have is never sent to the mouse.
    if (!effectIndex || effects == nullptr || !isIndexBelow(*effectIndex, effects->length())) {
        return;
    }
    if (const LightDat* previous = effects->tryAt(-1)) {
        // A lost request leaves the mouse on the previous effect: keep it selected here too.
        if (!send(makeSetLightRequest(*effectIndex, *previous))) {
            return;
        }
    }
    effects->selection().setIndex(static_cast<uint32_t>(*effectIndex));
    MouseReport reply{};
    LightDat* effect = effects->tryAt(-1);
    if (effect == nullptr || !query(makeGetLightRequest(), reply)) {
        return;
    }
    *effect = decodeLightReply(reply).effect;
    storeAndNotifyOthers(light_, *effect, false);
}

void MouseLogic::onDpiStageChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const int* stage = dpiStage_.tryAt(-1);
    // A stage the mouse does not have is never sent: its nibble would name another one.
    if (stage == nullptr || !isIndexBelow(*stage, dpiStages_.length())) {
        return;
    }
    if (const DpiDat* previous = dpiStages_.tryAt(-1)) {
        if (!send(makeSetDpiRequest(*stage, *previous))) {
            return;
        }
    }
    std::this_thread::sleep_for(kPauseAfterDpiStageSwitch);
    readDpi();
}

void MouseLogic::onDpiChanged(int, const DpiDat* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<DpiDat> dpi = deliveredValue(data, length, index);
    const int* stage = dpiStage_.tryAt(-1);
    if (!dpi || stage == nullptr || !isIndexBelow(*stage, dpiStages_.length())) {
        return;
    }
    // Nothing is read back: a lost request just leaves the mouse as it was.
    send(makeSetDpiRequest(*stage, *dpi));
}

void MouseLogic::onLightChanged(int, const LightDat* data, uint32_t length, uint32_t, uint32_t index, uint32_t,
                                int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<LightDat> light = deliveredValue(data, length, index);
    LightEffectsShape* effects = selectedModeEffects();
    if (!light || effects == nullptr) {
        return;
    }
    const int selected = static_cast<int>(effects->index());
    setWithSelfNotification(effectIndex_, selected);
    if (LightDat* effect = effects->tryAt(-1)) {
        *effect = *light;
        // Nothing is read back: a lost request just leaves the mouse as it was.
        send(makeSetLightRequest(selected, *light));
    }
}

void MouseLogic::onFactoryReset(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    // A mouse that did not get the request keeps its settings, so the host keeps its own.
    if (!send(makeFactoryResetRequest())) {
        return;
    }
    try {
        resetLightingAndDpi();
    } catch (const ShapeException&) {
        // A table shorter than expected: what could be reset has been.
    }
    // The profile store belongs to the front ends' thread: the one that asked
    // for the reset resets and saves it.
}

void MouseLogic::resetLightingAndDpi()
{
    const LightDat defaultEffect{};
    for (uint32_t mode = 0; mode < modes_.length(); ++mode) {
        LightEffectsShape& effects = modes_.at(static_cast<int32_t>(mode));
        effects.assign(&defaultEffect, effects.length(), 1);
        effects.selection().setIndex(0);
    }
    modes_.selection().setIndex(0);
    dpi_.current() = DpiDat{0, 0xFF, 0x00, 0x00, 0};
    dpi_.selection().setIndex(0);

    dpiStage_.current() = 0;
    dpiStage_.notifyOthers(0, false);
    mode_.current() = 0;
    mode_.notifyOthers(0, false);
    effectIndex_.setCurrentValue(static_cast<int>(modes_.at(0).index()), 0, true, false);
    dpi_.notifyOthers(0, false);
    light_.current() = defaultEffect;
    light_.notifyOthers(0, false);
}

void MouseLogic::onButtonAssignment(int, const RecordGroup* data, uint32_t length, uint32_t, uint32_t index,
                                    uint32_t, int param)
{
    const auto entered = gate_.enter();
    if (!entered) {
        return;
    }
    const std::optional<RecordGroup> group = deliveredValue(data, length, index);
    // Another button number would name a slot or a function of another button.
    if (!group || !isIndexBelow(group->code, kButtonCount)) {
        return;
    }
    switch (param) {
    case kAssignOwnFunction:
        assignButtonFunction(*group, MacroKeyMode::TranslateToUsage, true);
        break;
    case kAssignMacro:
        downloadMacro(*group, MacroKeyMode::TranslateToUsage);
        break;
    case kAssignSingleKey:
        assignButtonFunction(*group, MacroKeyMode::TranslateToUsage, false);
        break;
    case kAssignFunctionKey:
        assignButtonFunction(*group, MacroKeyMode::Untranslated, false);
        break;
    case kAssignCombinationKey:
        downloadMacro(*group, MacroKeyMode::Untranslated);
        break;
    default:
        break;
    }
}

void MouseLogic::assignButtonFunction(const RecordGroup& group, MacroKeyMode keyMode, bool unbindMacro)
{
    if (!send(makeSetButtonFunctionRequest(group.code, buttonFunctionCode(group, keyMode)))) {
        return;
    }
    std::this_thread::sleep_for(kPauseAfterButtonRequest);
    if (unbindMacro) {
        if (!send(makeBindMacroRequest(group.code, kNoMacroSlot))) {
            return;
        }
        std::this_thread::sleep_for(kPauseAfterButtonRequest);
    }
    readStatus();
}

void MouseLogic::downloadMacro(const RecordGroup& group, MacroKeyMode keyMode)
{
    const int* mode = mode_.tryAt(-1);
    if (mode == nullptr || !isIndexBelow(*mode, modes_.length())) {
        return;
    }
    const int slot = group.code + kButtonCount * *mode;
    macrokey_dat_t* image = macroTable_.tryAt(slot);
    if (slot >= kMacroSlotCount || image == nullptr) {
        return;
    }
    *image = encodeMacro(group, keyMode);
    // Every slot goes out, in order; a lost half would leave the bound slot
    // partly written, so the download stops there without binding it.
    for (int half = 0; half < kMacroHalfCount; ++half) {
        const macrokey_dat_t* source = macroTable_.tryAt(macroSlotOfHalf(half));
        if (source == nullptr || !send(makeWriteMacroHalfRequest(half, *source))) {
            return;
        }
        if (half == 0) {
            std::this_thread::sleep_for(kPauseAfterFirstMacroHalf);
        }
    }
    std::this_thread::sleep_for(kPauseAfterButtonRequest);
    if (!send(makeBindMacroRequest(group.code, slot))) {
        return;
    }
    std::this_thread::sleep_for(kPauseAfterButtonRequest);
    readStatus();
}

bool MouseLogic::send(const MouseReport& request)
{
    // A silent mouse is asked only by the read that looks for its next
    // answer: every other request would wait out its time-out for nothing.
    if (silent_ && !probing_) {
        return false;
    }
    return device_.writeReport(request) != 0;
}

bool MouseLogic::receive(MouseReport& reply)
{
    const bool answered = device_.readReport(reply) != 0;
    noteAnswer(answered);
    return answered;
}

bool MouseLogic::query(const MouseReport& request, MouseReport& reply)
{
    return send(request) && receive(reply);
}

LightEffectsShape* MouseLogic::selectedModeEffects()
{
    return modes_.tryAt(-1);
}
