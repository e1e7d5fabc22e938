// SIGTERM, SIGINT and SIGHUP, which end the Linux front ends (the screen saver daemon stops a hack
// with SIGTERM, an idle daemon its command too; a closed terminal hangs up), turned into something
// the frame loop can wait on together with the display connection: a descriptor that becomes
// readable when one arrives. Portable to every POSIX system.
#pragma once

// Catches the three signals from now on (SIGHUP only where it is not ignored, as under nohup), and
// unblocks them where the parent left them blocked.
// Returns the descriptor to wait on, or -1 when it cannot be made (the signals then keep their
// usual effect).
int CatchStopSignals();

// The stop signal that has arrived, or 0 while none has.
int StopSignalArrived();
