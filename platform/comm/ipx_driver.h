// The IPX driver, reached as a real-mode service through simulateRealModeInterrupt:
//   0x2F with AX = 7A00h: installation check (AL = FFh when installed; ES:DI the entry);
//   0x7A with BX = function: 0 open socket (AL longevity, DX socket, 0 for any; AL = 0, FEh
//   table full, FFh already open; DX the socket), 1 close socket (DX), 2 get local target
//   (ES:SI address, ES:DI immediate address out; CX = 1), 3 send (ES:SI ECB), 4 listen
//   (ES:SI ECB; AL = FFh when the socket is not open), 6 cancel event (ES:SI ECB), 8 interval
//   marker (AX), 9 internetwork address (ES:SI 10 bytes out), 10 relinquish control (yields).
//
// Event control blocks, IPX headers and fragments live in conventional memory. An ECB is
// {link 4, ESR far address 4, in use 1, completion code 1, socket 2, workspaces 4 + 12,
// immediate address 6, fragment count 2, fragments {far address 4, size 2}}; the header is
// the standard 30 bytes (checksum, big-endian length, transport control, packet type,
// destination network 4, node 6, socket 2, source network, node, socket). Socket numbers are
// kept as the two bytes the program stores, the value it passes in DX being read from them
// low byte first.
//
// Over the host: one UDP socket for this machine, bound to the first free port of a small
// range; the node address is the host's IPv4 address followed by that port (big-endian), the
// network number is 0. A packet to node FF FF FF FF FF FF goes to every port of the range,
// this machine's own included, so two programs on one host find each other. Sends complete
// and received packets are delivered inside yield while interrupts are enabled: the in-use
// flag drops to 0 with the completion code (0 done, FCh cancelled, FDh malformed packet or
// packet overflow, FEh undeliverable, FFh socket not open), then the ESR, if any, is called
// with ES:SI the ECB and AL = FFh. Closing a socket cancels every event on it, sends included.
//
// Environment: MRK_IPX = none (no driver) or HOST:FIRSTPORT[:COUNT]; default
// 127.0.0.1:25510:8.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace platform {

struct IpxSettings {
    bool installed = true;
    std::string host = "127.0.0.1";
    uint16_t firstPort = 25510;
    uint16_t portCount = 8;
};

// Replaces the settings: every socket is closed and every pending ECB dropped.
void configureIpx(const IpxSettings& settings);
IpxSettings ipxSettings();
// The UDP port of this machine's node; 0 until the driver has been asked for anything.
uint16_t ipxBoundPort();

// Several machines in one process, for tests: each card is one machine's adapter with a node
// of its own (its own port of the range, sockets and ECBs). The driver's functions serve the
// selected card; yield completes the ECBs of every card. Card 0 is there from the start and
// configureIpx leaves only it. addIpxCard returns the new card's number.
int addIpxCard();
void selectIpxCard(int number);

// A real-mode address that, when called as an ESR, runs handler (DPMI 0303h). False when all
// sixteen are taken.
using RealModeCallback = void (*)(RealModeRegs& regs);
bool allocateRealModeCallback(RealModeCallback handler, uint16_t& segment, uint16_t& offset);
void freeRealModeCallback(uint16_t segment, uint16_t offset);

} // namespace platform
