#pragma once
// The game's saved progress. Every value the game keeps from one run to the
// next is read and written here, through eng::PersistentStore(); no other class
// touches the store. The class holds no state: the store is the only truth.
//
// Keys (all 32-bit integers, default 0, absent until first read or written):
//   <packSKU>                the pack's current puzzle: the ObjectNumber of its
//                            first object not yet solved in order
//   "LastVisit_"<packSKU>    the current puzzle as the menu last showed it
//   "CompletedTutorial"      1 when the tutorial has been completed
//   "Muted"                  1 when the music is muted
//   "HasSeenCredits"         1 when the credits scene has been shown
//   "TotalNumberOfCompleted" puzzle completions outside the tutorial
// Pack SKUs are used verbatim, so they share one name space with the fixed keys.
// A truth value reads as true only when the stored value is exactly 1.
//
// Readers follow read-or-create: a missing key is first stored with its
// default (and saved), so after the first read every key exists. Every write
// is followed by a save, so a value set just before the game closes is kept:
// the store commits off the frame, and quitting waits for the last commit.
// Main thread only.
#include <string>
#include <string_view>

namespace Vorn::Core {

class Core_SaveData {
public:
    Core_SaveData() = delete;

    static int GetCurrentPuzzleInPack(std::string_view packSKU);
    static void SetCurrentPuzzle(std::string_view packSKU, int currentPuzzle);

    // "LastVisit_" followed by `packSKU`.
    static std::string GetLastVisitKey(std::string_view packSKU);
    static int GetLastMenuVisitInPack(std::string_view packSKU);
    static void SetLastMenuVisit(std::string_view packSKU, int lastVisitNumber);

    static bool GetCompletedTutorial();
    static void SetCompletedTutorial(bool completed);

    static bool GetIsMuted();
    static void SetIsMuted(bool muted);

    static bool GetHasSeenCredits();
    static void SetHasSeenCredits(bool seen);

    static int GetTutalNumberCompletedObjects();
    static void SetTotalNumberCompletedObjects(int value);

    // Deletes every key of the store and saves: the game is back at its
    // first-run state (every pack at object 0, tutorial not completed, music
    // on, credits unseen, total 0).
    static void FactoryReset();
};

} // namespace Vorn::Core
