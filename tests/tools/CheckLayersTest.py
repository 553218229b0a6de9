"""tools/check-layers on small trees of one file each: what it must refuse, naming the file and
line, and what it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../tools/check-layers")

# (file, include, the reason it is refused, or None when it is allowed)
CASES = [
    ("engine/scene/Scene.cpp", '#include "game/core/Tags.h"', "engine/ may not include game/"),
    ("engine/scene/Scene.cpp", '#include "services/ranking/Ranking.h"', "engine/ may not include services/"),
    ("engine/ui/Text.h", '#include "app/tovira/Options.h"', "engine/ may not include app/"),
    ("services/ranking/Local.cpp", '#include "game/core/SaveData.h"', "services/ may not include game/"),
    ("services/ranking/Local.cpp", '#include "content/kit/UiKit.h"', "services/ may not include content/"),
    ("game/core/A.cpp", "#include <SDL.h>", "the game may not include SDL"),
    ("game/core/A.cpp", "#include <SDL2/SDL_mixer.h>", "the game may not include SDL"),
    ("game/core/A.cpp", "#include <epoxy/gl.h>", "the game may not include GL"),
    ("game/core/A.cpp", "#include <GL/gl.h>", "the game may not include GL"),
    ("game/core/A.cpp", "#include <sqlite3.h>", "the game may not include SQLite"),
    ("game/online/A.cpp", "#include <curl/curl.h>", "the game may not include curl"),
    ("game/online/A.cpp", '#include "httplib.h"', "the game may not include an HTTP library"),
    ("game/play/A.cpp", '#include "engine/backend/sdl/SdlWindow.h"', "the engine's window backend"),
    ("game/field/A.cpp", '#include "game/play/PlayerController.h"', "game/field may not include game/play"),
    ("game/core/A.h", '#include "game/presentation/TweenAlpha.h"', "game/core may not include game/presentation"),
    ("game/screens/A.h", '#include "game/play/UiController.h"', "game/screens may not include game/play"),
    ("game/core/A.h", '#include "game/extra/B.h"', "game/extra/B.h is in no game folder"),
    ("game/A.h", '#include "game/core/B.h"', "game/A.h is in no game folder"),
    ("game/core/A.cpp", '#include "content/kit/UiKit.h"', "game/ may not include content/"),
    ("content/kit/A.cpp", '#include "app/tovira/Options.h"', "content/ may not include app/"),
    ("content/kit/A.cpp", '#include "UiKit.h"', "includes start from the repository root"),
    ("game/core/A.cpp", '  #  include "game/play/B.h"', "game/core may not include game/play"),
    ("content/field/A.cpp", '#include "content/ships/EnemyShips.h"', "content/field may not include content/ships"),
    ("content/kit/A.h", '#include "content/effects/B.h"', "content/kit may not include content/effects"),
    ("content/extra/A.h", '#include "content/kit/B.h"', "content/extra/A.h is in no content folder"),
    ("server/A.cpp", '#include "services/store/DocumentStore.h"', "server/ may not include services/"),
    ("server/A.cpp", '#include "content/kit/UiKit.h"', "server/ may not include content/"),
    ("server/A.cpp", '#include "app/tovira/Options.h"', "server/ may not include app/"),
    # Down the layers, and sideways or down inside game/: all fine.
    ("game/play/A.cpp", '#include "game/field/B.h"', None),
    ("game/field/A.cpp", '#include "game/field/B.h"', None),
    ("game/core/A.cpp", '#include "services/ranking/Ranking.h"', None),
    ("content/kit/A.cpp", '#include "engine/backend/sdl/Png.h"', None),
    ("app/tovira/A.cpp", "#include <SDL.h>", None),
    ("engine/backend/sdl/A.cpp", "#include <SDL.h>", None),
    ("game/core/A.cpp", "#include <nlohmann/json.hpp>", None),
    ("content/screens/A.cpp", '#include "content/ships/B.h"', None),
    ("content/ships/A.cpp", '#include "content/field/B.h"', None),
    ("server/A.cpp", '#include "server/B.h"', None),
    ("server/A.cpp", "#include <httplib.h>", None),
    ("game/core/A.cpp", '// #include "game/play/B.h" is mentioned in a comment', None),
]


def run(path, line):
    with tempfile.TemporaryDirectory() as root:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full))
        with open(full, "w") as f:
            f.write("#pragma once\n" + line + "\n")
        return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for path, line, reason in CASES:
            with self.subTest(path=path, line=line):
                result = run(path, line)
                if reason is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(f"{path}:2: {line.strip()}", result.stdout)
                    self.assertIn(reason, result.stdout)

    def test_every_offending_line_is_printed(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "game/field"))
            with open(os.path.join(root, "game/field/A.cpp"), "w") as f:
                f.write('#include "game/field/A.h"\n#include "game/play/B.h"\n#include <SDL.h>\n')
            result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual([l.split(": ")[0] for l in result.stdout.splitlines()],
                         ["game/field/A.cpp:2", "game/field/A.cpp:3"])


if __name__ == "__main__":
    unittest.main()
