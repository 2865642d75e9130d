"""Ctrl-C (KeyboardInterrupt) ends every long call while it computes, not once it has
computed everything: the GIL is released while a call computes, and the call looks for a
pending signal as it goes."""
import os
import signal
import sys
import threading

import numpy as np
import pytest

import vibsuite

DAN = "1 1 0.098 0.196 0 0 0 0 32767"
POINTS = np.linspace(0, 1, 32767)

# Each call computes for a third of a second or more. (run looks every thousand rows, but
# its longest table, n = 32767, takes some 20 ms: too short to be pressed in for sure.)
LONG_CALLS = [
    (vibsuite.exact, dict(dan=DAN, t=np.linspace(0, 3, 2_000_000))),
    (vibsuite.compare, dict(dan=DAN, runs=["rk4:1", "heun:2"], steps=list(range(16000, 32768, 50)))),
    (vibsuite.fit, dict(t=POINTS, values=np.sin(6 * POINTS), degree=15)),
    (vibsuite.frequency_response, dict(dan=DAN, omega=np.linspace(0, 30, 1_000_000))),
]

# Ctrl-C is taken as pressed only at its third press: the call has looked for it again and
# again while it computed (a call that looks only once it has computed takes one press).
PRESSES = 3


@pytest.mark.parametrize("function, arguments", LONG_CALLS, ids=lambda x: getattr(x, "__name__", ""))
def test_ctrl_c_ends_a_long_call_while_it_computes(function, arguments):
    """A thread presses Ctrl-C from the call's beginning on, each time it can (it runs only
    while the call lets the GIL go); the profile tells whether the call itself raised."""
    begun, done = threading.Event(), threading.Event()
    presses = []

    def take_a_press(signum, frame):
        presses.append(signum)
        if len(presses) == PRESSES:
            raise KeyboardInterrupt

    def press():
        begun.wait()
        while not done.is_set():
            os.kill(os.getpid(), signal.SIGINT)
            done.wait(0.001)

    events = []

    def profile(frame, event, arg):
        if arg is function and event in ("c_call", "c_return", "c_exception"):
            events.append(event)
            begun.set()

    presser = threading.Thread(target=press)
    taken = signal.signal(signal.SIGINT, take_a_press)
    presser.start()
    sys.setprofile(profile)
    try:
        with pytest.raises(KeyboardInterrupt):
            function(**arguments)
    finally:
        sys.setprofile(None)
        done.set()
        begun.set()
        presser.join()
        for _ in range(3):
            pass  # a press still pending is taken here
        signal.signal(signal.SIGINT, taken)
    assert events == ["c_call", "c_exception"]
    # The suite is ready for the next call.
    assert len(vibsuite.run("1 1 0.098 0.196 0 0 0 0 10").t) == 11
