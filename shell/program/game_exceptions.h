// The exceptions that carry control back to the top-level loop. Only their type matters.
#pragma once

// The player confirmed Escape: the program ends, with nothing printed.
class AbandonGame {};

// A campaign battle ended with -2: only the current game ends; the main menu comes back.
class CampaignAborted {};
