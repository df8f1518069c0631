/*
 * Connects two simulated machines through memory. Each PairedLink turns an outgoing message into a
 * frame with a checksum, and LinkPair::send may drop, hold, delay, duplicate or damage that frame
 * before putting it in the other machine's inbox. Drain later delivers frames once they are due
 * and pass the checks. LinkPair sets the two machines up as a linked pair with side 0 as master.
 * It points the global gameOptions at whichever machine has its turn and clears it once the run
 * ends or the pair is destroyed.
 */
#include "tests/shell/link/link_pair.h"

#include <filesystem>

#include "framework/files/byte_order.h"

namespace {

// Bitwise reflected CRC-32. The mask 0u - (crc & 1u) is all ones when the low bit is set, so the
// polynomial is XORed in without a branch.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One type byte, a little-endian 16-bit length, one ack-request byte and a little-endian 32-bit
// sequence.
constexpr size_t HeaderSize = 8;

} // namespace

int PairedLink::transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence) {
    WireFrame frame;
    frame.bytes.push_back(type);
    bytes::appendLe16(frame.bytes, length);
    frame.bytes.push_back(ackRequest);
    bytes::appendLe32(frame.bytes, sequence);
    if (length) frame.bytes.insert(frame.bytes.end(), payload, payload + length);
    // The checksum covers the header and payload and goes last. Example: a 3-byte payload makes an
    // 8+3+4 = 15-byte frame.
    bytes::appendLe32(frame.bytes, crc32(frame.bytes.data(), frame.bytes.size()));
    ++transmitted;
    transmittedTypes.push_back(type);
    pair_.send(side_, std::move(frame));
    return 0;
}

void PairedLink::drain() {
    std::deque<WireFrame>& inbox = pair_.machine(side_).inbox;
    int32_t now = pair_.baseNow();
    for (auto it = inbox.begin(); it != inbox.end();) {
        // Frames not yet due are skipped and stay in the inbox; frames that are due are removed
        // and delivered.
        if (it->deliverAt - now > 0) {
            ++it;
            continue;
        }
        WireFrame frame = std::move(*it);
        it = inbox.erase(it);
        const std::vector<uint8_t>& b = frame.bytes;
        // The frame check: a damaged frame is dropped whole.
        if (b.size() < HeaderSize + 4) continue;
        // A single flipped bit from send's damage fault fails this check, and the frame is
        // dropped.
        if (crc32(b.data(), b.size() - 4) != bytes::le32(b.data() + b.size() - 4)) continue;
        uint32_t length = bytes::le16(&b[1]);
        // Rejects a frame whose length field disagrees with its actual size.
        if (HeaderSize + length + 4 != b.size()) continue;
        receiveFrame(b[0], length ? &b[HeaderSize] : nullptr, length, b[3], bytes::le32(&b[4]));
        // Delivery may have sent an acknowledgement into the other inbox: nothing else here.
        now = pair_.baseNow();
    }
}

void PairedLink::poll() {
    drain();
    pair_.handOn();
}

LinkPair::LinkPair(uint32_t seed) : MachineTurns(HandOver::WhenAsked), random_(seed) {
    for (int side = 0; side < 2; ++side) {
        machines_[side] = std::make_unique<PairedMachine>();
        PairedMachine& m = *machines_[side];
        // Replaces the options' own link with one wired to this pair.
        delete m.options.link;
        m.link = new PairedLink(*this, side);
        m.link->master = side == 0;
        m.link->connected = 1;
        m.options.link = m.link;
        m.options.players = 2;
        m.options.ownSide = uint8_t(side + 1);
        m.directory = env_.directory() + "/machine" + std::to_string(side);
        std::filesystem::create_directories(m.directory);
        m.tickOffset = side == 0 ? 0 : 12345;
        addMachine(m);
    }
}

LinkPair::~LinkPair() { gameOptions = nullptr; }

void LinkPair::send(int from, WireFrame frame) {
    std::uniform_int_distribution<int> percent(0, 99);
    // A dropped frame uses no further random draws. Each copy kept then draws its own delay and
    // damage, so duplicates can arrive apart or with only one damaged.
    if (faults.dropPercent && percent(random_) < faults.dropPercent) return;
    const int32_t held = holdFrame ? holdFrame(from, frame.bytes) : 0;
    int copies = 1;
    if (faults.duplicatePercent && percent(random_) < faults.duplicatePercent) copies = 2;
    for (int c = 0; c < copies; ++c) {
        WireFrame f = frame;
        f.deliverAt = baseNow() + held;
        if (faults.maxDelayTicks > 0)
            f.deliverAt += std::uniform_int_distribution<int32_t>(0, faults.maxDelayTicks)(random_);
        if (faults.damagePercent && percent(random_) < faults.damagePercent) {
            // Flips exactly one bit. Example: in a 15-byte frame, bit 17 is bit 1 of byte 2.
            size_t bit = std::uniform_int_distribution<size_t>(0, f.bytes.size() * 8 - 1)(random_);
            f.bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        machines_[1 - from]->inbox.push_back(std::move(f));
    }
}

// Delivers straight to the link, skipping the frame and its checksum. Passing a length other than
// the payload's size fakes the length field.
void LinkPair::inject(int side, uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest,
                      uint32_t sequence, uint32_t length) {
    PairedMachine& m = machine(side);
    // Once a machine has given up its link, nothing more reaches it.
    if (m.options.link != m.link) return;  // that link was given up
    if (length == UINT32_MAX) length = uint32_t(payload.size());
    m.link->deliver(type, payload.empty() ? nullptr : payload.data(), length, ackRequest, sequence);
}

void LinkPair::restore(int side) {
    // Code under test reaches its machine through the global gameOptions, so it is switched on
    // every turn.
    gameOptions = &machine(side).options;
    if (onTurn) onTurn(side);
}

void LinkPair::linger(int side) {
    // A machine whose script has ended still answers on its medium.
    PairedMachine& m = machine(side);
    if (m.options.link == m.link) m.link->drain();
}

void LinkPair::run(const std::function<void()>& script0, const std::function<void()>& script1) {
    MachineTurns::run({script0, script1});
    // Cleared so that nothing later uses a machine's options after its run.
    gameOptions = nullptr;
}
