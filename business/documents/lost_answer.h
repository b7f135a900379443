#pragma once

// A unit whose commit answer was lost (the trip that carried its commit went,
// and its connection with it) is stored or not, and nobody knows which: saved
// again as it stood it would be stored twice. One settler decides it for
// every such unit (a document new, edited or deleted, a till's sale, a
// top-up, a handover) by what the unit wrote under, its key or change stamp,
// asked under the shop's lock once a server takes the session; its words
// are one function's, and the windows, never the unit, tell the user.

#include <QString>

#include <functional>

namespace bizcore {

// What became of a unit whose commit answer was lost.
enum class LostAnswer {
    None,      // no answer was lost
    WasStored, // the lost commit stored it
    StoredNow, // it did not; the unit is stored now, once
    Failed,    // it did not, and making it again failed or was refused: that outcome stands
    NotKnown,  // no server answered within the settling's time, or the answer was lost again
};

// The units a user is told of, each in its own words. Command: a list's
// command on stored documents other than their save or delete (审核, 付款,
// 作废…), told by its name.
enum class LostUnit { Document, Sale, TopUp, Handover, Delete, Command };

// What the user is told of a lost answer of that unit (f_lang's key): the
// unit found stored, stored now, or not known yet. "" for None and Failed,
// whose own outcome says it. command: a Command's name ("审核").
QString lostAnswerText(LostUnit unit, LostAnswer answer, const QString& command = {});

// What the user is told while the unit's lost answer is being found out
// (between settle()'s tries): that it is finding out.
QString findingOutText(LostUnit unit, const QString& command = {});

// While it stands, settle() tells show(true) as it begins (its tries wait
// for a server, a second each, for up to a minute) and show(false) once it
// is settled: the window that made the unit shows its notice meanwhile,
// where the user saw nothing happen. The one made last is told.
class SettlingNotice {
public:
    explicit SettlingNotice(std::function<void(bool)> show);
    ~SettlingNotice();
    SettlingNotice(const SettlingNotice&) = delete;
    SettlingNotice& operator=(const SettlingNotice&) = delete;
    // settle()'s word to the one made last, if any.
    static void tell(bool shown);

private:
    std::function<void(bool)> m_show;
    SettlingNotice* m_before;
};

// How a unit is settled: by asking what its lost commit stored, then
// making it once more where it stored nothing.
struct Settling {
    enum class Found { Stored, NotStored, NoServer };
    enum class Made {
        Stored,    // made now
        WasStored, // its own first read under the lock found what the lost commit stored
        Failed,    // refused or failed with a server answering: nothing stored
        Lost,      // its commit answer lost too
        NoServer,  // no server took the session: nothing ran
    };
    // Whether the unit the lost commit would have stored is there, asked by
    // its key or stamp under the shop's lock. Unset where making the unit
    // asks it itself, with its first read (then Made::WasStored).
    std::function<Found()> stored;
    // The unit made once more, as it stood.
    std::function<Made()> again;
};

// Settles a unit whose commit answer was lost: tries every second for a
// minute (a pair's failover with a connect time-out to spare) until a server
// answers, the windows serviced as in a wait. A second lost answer is asked
// after once more where the unit is asked apart from being made (else that
// would make it a third time): found, it is stored now; not found, the
// failure stands. Never None.
LostAnswer settle(const Settling& s);

// The last lost answer settled in this process and its unit, until a window
// takes it (takeLostAnswer) or the next unit is settled. A unit records it
// where it settles; a window that made the unit tells it (tellLostAnswer).
void recordLostAnswer(LostUnit unit, LostAnswer answer);
struct RecordedAnswer {
    LostUnit unit = LostUnit::Document;
    LostAnswer answer = LostAnswer::None;
};
RecordedAnswer takeLostAnswer();
// Forgets it: a unit about to run, whose window must not tell another's.
void forgetLostAnswer();

// Tells the user what a lost answer settled to: stored (found, or stored
// now) in an information box, not known yet in a warning; true when it
// told. A key typed while it was found out is not the box's answer. The one place the desk's windows and the tills tell it: the units
// only record or return it.
bool tellLostAnswer(LostUnit unit, LostAnswer answer, const QString& command = {});
// …of the one recorded, taken.
bool tellLostAnswer();

} // namespace bizcore
