#!/usr/bin/env python3
"""The window icon in the hicolor sizes a Linux desktop looks for, drawn from the same shape as
resources/Icon.png (tools/ui/generate_ui_sprites.py), so every size is as sharp as it can be:

    python3 tools/packaging/generate_icons.py [icons folder]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
import generate_ui_sprites as ui  # noqa: E402

SIZES = [16, 24, 32, 48, 64, 128, 256]
DESIGN = 128


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "icons")
    for size in SIZES:
        scale = DESIGN / size
        path = os.path.join(root, "hicolor", f"{size}x{size}", "apps", "gunsight.png")
        ui.render(path, size, size, lambda x, y, s=scale: ui.app_icon(x * s, y * s))
        print(f"{path}: {size}x{size}")


if __name__ == "__main__":
    main()
