#!/usr/bin/python3
"""orca_session.py's reading of Orca's debug log, on excerpts of the logs of
Orca 43 (Debian 12) and Orca 48 (Debian 13): what Orca said, and the windows
it was told were activated, which the two versions write differently."""
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import Orca  # noqa: E402

# The event, then the source's details a few lines on; the one-line form of
# the event with "[role | name]" as well.
ORCA_43 = """\
    19:26:42.105177 - EVENT MANAGER: window:activate for [filler | ] in [application | Kvarlet] (0, 0, )
    19:26:42.178269 - EVENT MANAGER: window:activate for [frame | Kvarlet] in [application | Kvarlet] (0, 0, Kvarlet)
    19:26:42.341283 - SPEECH OUTPUT: 'Kvarlet rám.'{'established': False}
    19:26:42.421289 - SPEECH OUTPUT: 'Rychlost v0 posunovač 0.'{'established': False}
    19:26:42.424814 - SPEECH OUTPUT: '0 km/h.'{'established': False}
    19:26:42.441454 - OBJECT EVENT: window:activate (0, 0, )
                                    app.name='Kvarlet' name='' role='filler'
                                    description=''
                                    states='enabled resizable sensitive showing visible'
                                    relations=''
                                    actions=''
                                    interfaces='Accessible Action Component'
                                    attributes=''
                                    path=[0]
    19:26:42.514390 - OBJECT EVENT: window:activate (0, 0, Kvarlet)
                                    app.name='Kvarlet' name='Kvarlet' role='frame'
                                    description=''
                                    states='active enabled resizable sensitive showing visible'
                                    relations=''
                                    actions=''
                                    interfaces='Accessible Action Component'
                                    attributes=''
                                    path=[1]
"""

# One line per mention of the event, the source as [role: 'name'], nameless
# as [role]; later versions add the object's address.
ORCA_48 = """\
    10:00:00.100000 - EVENT MANAGER: window:activate for [filler] in [application: 'Kvarlet'] (0, 0, )
    10:00:00.100100 - EVENT MANAGER: Dequeued window:activate for [filler] in [application: 'Kvarlet'] (0, 0, )
    10:00:00.200000 - EVENT MANAGER: window:activate for [frame: 'Kvarlet'] in [application: 'Kvarlet'] (0, 0, Kvarlet)
    10:00:00.300000 - EVENT MANAGER: window:activate for [frame: 'Kvarlet' (0x7f3a2c1d4e80)] in [application: 'Kvarlet' (0x7f3a2c1d4f00)] (0, 0, Kvarlet)
"""


def read(text):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".log") as log:
        log.write(textwrap.dedent(text))
        log.flush()
        orca = Orca(log.name)
        orca.read()
        orca.log.close()
        return orca


class OrcaLog(unittest.TestCase):
    def test_orca_43(self):
        orca = read(ORCA_43)
        self.assertEqual(orca.activated, [("filler", "[0]"), ("frame", "[1]")])
        self.assertEqual(orca.activated_named, [])
        self.assertEqual(orca.heard, ["Kvarlet rám.", "Rychlost v0 posunovač 0.", "0 km/h."])

    def test_orca_48(self):
        orca = read(ORCA_48)
        self.assertEqual(orca.activated, [])
        self.assertEqual(orca.activated_named, [("filler", ""), ("frame", "Kvarlet"), ("frame", "Kvarlet")])


if __name__ == "__main__":
    unittest.main()
