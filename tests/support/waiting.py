"""What the GUI test drivers wait with: a probe read again and again until it
gives something, within a time limit."""

import time


def poll(probe, timeout, step, timed_out):
    """probe()'s first true value, read every step seconds; once timeout
    seconds have passed without one, raises timed_out() (each driver fails in
    its own way)."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise timed_out()
        time.sleep(step)
