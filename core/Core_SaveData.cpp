/*
 * Maps each saved value to one integer entry of the persistent store. Setters go through Store,
 * which writes and saves in one step. Getters may write too: a missing key is created with 0
 * before the value is returned, so even a read can cause a save. Only FactoryReset changes the
 * store without Store, and it saves for itself.
 */
#include "core/Core_SaveData.h"

#include "engine/storage/KeyValueStore.h"

#include <algorithm>

namespace Vorn::Core {
namespace {

constexpr std::string_view kLastVisitPrefix = "LastVisit_";
constexpr std::string_view kCompletedTutorialKey = "CompletedTutorial";
constexpr std::string_view kMutedKey = "Muted";
constexpr std::string_view kHasSeenCreditsKey = "HasSeenCredits";
constexpr std::string_view kTotalCompletedKey = "TotalNumberOfCompleted";

void Store(std::string_view key, int value) {
    eng::KeyValueStore& store = eng::PersistentStore();
    store.SetInt(key, value);
    store.Save();
}

int ReadOrCreate(std::string_view key) {
    const eng::KeyValueStore& store = eng::PersistentStore();
    // Storing the 0 makes the key exist, so later reads skip the write.
    if (!store.HasKey(key)) {
        Store(key, 0);
        return 0;
    }
    return store.GetInt(key);
}

} // namespace

// A progress below 0 (a damaged or hand-edited save) would lock the whole
// pack for good: it reads as the pack's start.
int Core_SaveData::GetCurrentPuzzleInPack(std::string_view packSKU) { return std::max(ReadOrCreate(packSKU), 0); }

// Nothing is checked here: -3 is stored as -3, and only the getter turns it into 0.
void Core_SaveData::SetCurrentPuzzle(std::string_view packSKU, int currentPuzzle) { Store(packSKU, currentPuzzle); }

std::string Core_SaveData::GetLastVisitKey(std::string_view packSKU) {
    std::string key(kLastVisitPrefix);
    key += packSKU;
    return key;
}

// The key is a temporary string that lives until the call ends, so the view passed on stays valid.
// A negative value is returned as stored, unlike the pack's current puzzle.
int Core_SaveData::GetLastMenuVisitInPack(std::string_view packSKU) { return ReadOrCreate(GetLastVisitKey(packSKU)); }

void Core_SaveData::SetLastMenuVisit(std::string_view packSKU, int lastVisitNumber) {
    Store(GetLastVisitKey(packSKU), lastVisitNumber);
}

bool Core_SaveData::GetCompletedTutorial() {
    // The missing key is created through the setter, so the read below finds 0 and gives false.
    if (!eng::PersistentStore().HasKey(kCompletedTutorialKey)) SetCompletedTutorial(false);
    return eng::PersistentStore().GetInt(kCompletedTutorialKey) == 1;
}

void Core_SaveData::SetCompletedTutorial(bool completed) { Store(kCompletedTutorialKey, completed ? 1 : 0); }

bool Core_SaveData::GetIsMuted() {
    if (!eng::PersistentStore().HasKey(kMutedKey)) SetIsMuted(false);
    return eng::PersistentStore().GetInt(kMutedKey) == 1;
}

void Core_SaveData::SetIsMuted(bool muted) { Store(kMutedKey, muted ? 1 : 0); }

bool Core_SaveData::GetHasSeenCredits() {
    if (!eng::PersistentStore().HasKey(kHasSeenCreditsKey)) SetHasSeenCredits(false);
    return eng::PersistentStore().GetInt(kHasSeenCreditsKey) == 1;
}

void Core_SaveData::SetHasSeenCredits(bool seen) { Store(kHasSeenCreditsKey, seen ? 1 : 0); }

int Core_SaveData::GetTutalNumberCompletedObjects() {
    if (!eng::PersistentStore().HasKey(kTotalCompletedKey)) SetTotalNumberCompletedObjects(0);
    return eng::PersistentStore().GetInt(kTotalCompletedKey);
}

void Core_SaveData::SetTotalNumberCompletedObjects(int value) { Store(kTotalCompletedKey, value); }

void Core_SaveData::FactoryReset() {
    eng::KeyValueStore& store = eng::PersistentStore();
    // The keys are not rewritten here; each getter creates its own again with 0 when next called.
    store.DeleteAll();
    store.Save();
}

} // namespace Vorn::Core
