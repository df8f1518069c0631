// The creators of the two-player links. Each makes its link, connects it (settings forms,
// status popups and the handshake all happen inside) and hands over a connected link that the
// caller owns from then on, or null when the connection failed or the player cancelled.
#pragma once

class Link;

Link* createSerialLink();
Link* createModemLink();
Link* createIpxLink();
