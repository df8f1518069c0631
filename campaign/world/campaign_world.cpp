#include "campaign/world/campaign_world.h"

namespace {

// Over a sibling chain and every subtree below it.
void dropPlaceLinks(Formation* first) {
    for (Formation* f = first; f; f = f->nextSibling) {
        if (f->place) forgetPlace(f);
        if (f->aiState) f->aiState->target = nullptr;
        dropPlaceLinks(f->firstChild);
    }
}

} // namespace

CampaignWorld::~CampaignWorld() {
    freePlaces();
    freeStates();
}

void CampaignWorld::freePlaces() {
    for (Formation* root = sides.first; root; root = root->nextSibling) {
        dropPlaceLinks(root->firstChild);
        dropPlaceLinks(static_cast<SideRoot*>(root)->firstUnassigned);
    }
    // The orders name their places.
    buildQueue.clear();
    places.clear();
}
