// The encyclopedia's one installation: it sets the entry that the Encyclopedia button runs.
#pragma once

void installEncyclopedia();
