#!/usr/bin/env python3
"""Screens of Gunsight around the levels: the splash and loading scenes, the persistent root
with the scene cover, the dialog templates and their animations. The win and fail dialogs share
one layout and one settings row, so they are written from code rather than by hand:

    python3 tools/ui/generate_screens.py [resources folder]

Every text on these screens is a localisation key (resources/Localization/Text/*.txt).
"""

import json
import os
import sys

WHITE = [1, 1, 1, 1]
GOLD = [1, 0.86, 0.4, 1]
SHADOW = {"type": "Shadow", "fields": {"effectColor": [0, 0, 0, 0.6], "effectDistance": [2, -3]}}
OUTLINE = {"type": "Outline8", "fields": {"effectColor": [0.05, 0.08, 0.2, 1], "effectDistance": [3, 3]}}


class Scene:
    def __init__(self):
        self.objects = []

    def add(self, name, parent=None, components=(), active=True, layer=None, keep=False):
        obj = {"id": len(self.objects) + 1, "name": name}
        if layer:
            obj["layer"] = layer
        if parent:
            obj["parent"] = parent
        if not active:
            obj["active"] = False
        if keep:
            obj["keepAcrossScenes"] = True
        obj["components"] = list(components)
        self.objects.append(obj)
        return obj["id"]

    def write(self, root, path):
        full = os.path.join(root, path + ".json")
        os.makedirs(os.path.dirname(full), exist_ok=True)
        lines = ",\n".join("    " + json.dumps(o, ensure_ascii=False) for o in self.objects)
        with open(full, "w", encoding="utf-8") as f:
            f.write('{\n  "objects": [\n' + lines + "\n  ]\n}\n")
        print(path)


def write_json(root, path, data):
    full = os.path.join(root, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, indent=2, ensure_ascii=False) + "\n")
    print(path)


def rect(anchor=(0.5, 0.5), size=(0, 0), pivot=None, stretch=None, safe=False):
    """A centred or anchored rectangle; `stretch` = (min, max) anchors fills between them;
    `safe` anchors it in the part of its parent that the screen's insets leave."""
    fields = {}
    if safe:
        fields["keepInSafeArea"] = True
    if stretch:
        fields["anchorMin"], fields["anchorMax"] = list(stretch[0]), list(stretch[1])
    else:
        fields["anchorMin"] = fields["anchorMax"] = list(anchor)
    if pivot:
        fields["pivot"] = list(pivot)
    fields["sizeDelta"] = list(size)
    return {"type": "RectTransform", "fields": fields}


FULL = ((0, 0), (1, 1))


def image(sprite=None, color=None, raycast=False):
    fields = {}
    if sprite:
        fields["sprite"] = sprite
    if color:
        fields["color"] = color
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def text(size, color=WHITE, align="MiddleCenter"):
    return {"type": "Text", "fields": {"text": "", "fontSize": size, "alignment": align,
                                       "color": color, "raycastTarget": False}}


def key(k):
    return {"type": "LocalizationText", "fields": {"key": k}}


def place(scene, name, parent, position, components, active=True):
    oid = scene.add(name, parent, components, active)
    scene.objects[oid - 1]["transform"] = {"position": [position[0], position[1], 0]}
    return oid


def canvas(order, follow_camera=False):
    fields = {"sortingOrder": order}
    if follow_camera:
        fields["followMainCamera"] = True
    # Laid out for 1280x720 (or 720x1280 standing up) and scaled to every screen.
    return [{"type": "RectTransform"}, {"type": "Canvas", "fields": fields},
            {"type": "CanvasScaler"}, {"type": "GraphicRaycaster"}]


def backdrop(scene, parent, emblem_y, emblem_size):
    scene.add("Background", parent, [rect(stretch=FULL), image("UI/Sky")])
    place(scene, "Emblem", parent, (0, emblem_y),
          [rect(size=(emblem_size, emblem_size), safe=True), image("UI/Emblem")])


# --- Scenes -------------------------------------------------------------------------------------

def splash(root):
    s = Scene()
    s.add("Splash", components=[{"type": "Splash"}])
    screen = s.add("SplashScreen", components=canvas(0))
    backdrop(s, screen, 70, 300)
    place(s, "Title", screen, (0, -150), [rect(size=(680, 120), safe=True), text(92), OUTLINE,
                                          key("game_title")])
    place(s, "Subtitle", screen, (0, -230), [rect(size=(680, 50), safe=True), text(34, GOLD), SHADOW,
                                             key("game_subtitle")])
    s.write(root, "scenes/Splash")


def loading(root):
    s = Scene()
    s.add("LoadingController", components=[
        {"type": "LoadingController", "fields": {"DontDestroy": {"template": "Levels/DontDestroy"}}}])
    screen = s.add("LoadingScreen", components=canvas(0))
    backdrop(s, screen, 110, 220)
    bar = place(s, "Bar", screen, (0, -80), [rect(size=(512, 40), safe=True), image("UI/BarBack")])
    s.add("Fill", bar, [rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(512, 40)), image("UI/BarFill"),
                        {"type": "Animator", "fields": {"controller": "Levels/Animation/LoadingBar"}}])
    place(s, "Propeller", screen, (-130, -150), [rect(size=(56, 56), safe=True), image("UI/Propeller"),
                                                 {"type": "CRotate", "fields": {"speed": -360}}])
    place(s, "Label", screen, (10, -150), [rect(size=(300, 60), safe=True), text(40), SHADOW,
                                           key("loading")])
    place(s, "Tip", screen, (0, -230), [rect(size=(680, 90), safe=True), text(30, GOLD), SHADOW,
                                        key("loading_tip")])
    s.write(root, "scenes/Loading")


def persistent_root(root):
    s = Scene()
    top = s.add("DontDestroy", components=[
        {"type": "DontDestroy"}, {"type": "AnalyticsImp"}, {"type": "LocalNotificationManager"},
        {"type": "MainThreadDispatcher"}, {"type": "HelpManager"}])
    s.add("DialogController", top, [{"type": "DialogController", "fields": {"baseDialogs": [
        {"template": "Dialogs/UpgradeClient"}, {"template": "Dialogs/shop"},
        {"template": "Dialogs/win"}, {"template": "Dialogs/fail"},
        {"template": "Dialogs/pause"}]}}])
    cover = s.add("Cover", top, canvas(1000) + [
        {"type": "Animator", "fields": {"controller": "Levels/Animation/CoverAnimator"}},
        {"type": "SceneAnimCoverManager"}])
    # The leaves block every touch while they are over the screen.
    s.add("DoorLeft", cover, [rect(stretch=((0, 0), (0.5, 1)), pivot=(0, 0.5)),
                              image("UI/CoverDoorLeft", raycast=True)], active=False)
    s.add("DoorRight", cover, [rect(stretch=((0.5, 0), (1, 1)), pivot=(1, 0.5)),
                               image("UI/CoverDoorRight", raycast=True)], active=False)
    s.add("Badge", cover, [rect(size=(220, 220)), image("UI/Emblem")], active=False)
    how_to_play(s, top)
    s.write(root, "Levels/DontDestroy")

    door_keys = lambda a, b, t: [{"time": 0, "value": [a, 1, 1]}, {"time": t, "value": [b, 1, 1]}]
    write_json(root, "Levels/Animation/CoverClose", {
        "length": 0.45,
        "curves": [
            {"path": "DoorLeft", "property": "active", "keys": [{"time": 0, "value": True}]},
            {"path": "DoorRight", "property": "active", "keys": [{"time": 0, "value": True}]},
            {"path": "DoorLeft", "property": "localScale", "keys": door_keys(0, 1, 0.3)},
            {"path": "DoorRight", "property": "localScale", "keys": door_keys(0, 1, 0.3)},
            {"path": "Badge", "property": "active",
             "keys": [{"time": 0, "value": False}, {"time": 0.25, "value": True}]},
            {"path": "Badge", "property": "localScale",
             "keys": [{"time": 0.25, "value": [0.2, 0.2, 1]}, {"time": 0.38, "value": [1.12, 1.12, 1]},
                      {"time": 0.45, "value": [1, 1, 1]}]}],
        "events": [{"time": 0.45, "method": "SceneAnimCoverManager.onFadeOutEnd"}]})
    write_json(root, "Levels/Animation/CoverOpen", {
        "length": 0.45,
        "curves": [
            {"path": "Badge", "property": "localScale",
             "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.06, "value": [1.12, 1.12, 1]},
                      {"time": 0.15, "value": [0.2, 0.2, 1]}]},
            {"path": "Badge", "property": "active",
             "keys": [{"time": 0, "value": True}, {"time": 0.15, "value": False}]},
            {"path": "DoorLeft", "property": "localScale", "keys": door_keys(1, 0, 0.45)},
            {"path": "DoorRight", "property": "localScale", "keys": door_keys(1, 0, 0.45)},
            {"path": "DoorLeft", "property": "active",
             "keys": [{"time": 0, "value": True}, {"time": 0.45, "value": False}]},
            {"path": "DoorRight", "property": "active",
             "keys": [{"time": 0, "value": True}, {"time": 0.45, "value": False}]}]})
    # Real time: a transition asked for while the game is paused still runs.
    write_json(root, "Levels/Animation/CoverAnimator", {
        "updateMode": "unscaled",
        "defaultState": "Open",
        "triggers": ["start", "end"],
        "states": [{"name": "Open"}, {"name": "Closing", "clip": "Levels/Animation/CoverClose"},
                   {"name": "Covered"}, {"name": "Opening", "clip": "Levels/Animation/CoverOpen"}],
        "transitions": [
            {"from": "Open", "to": "Closing", "trigger": "start"},
            {"from": "Closing", "to": "Covered", "onClipEnd": True},
            {"from": "Covered", "to": "Opening", "trigger": "end"},
            {"from": "Opening", "to": "Open", "onClipEnd": True}]})
    write_json(root, "Levels/Animation/LoadingBarFill", {
        "length": 1.0,
        "curves": [{"path": "", "property": "localScale",
                    "keys": [{"time": 0, "value": [0.04, 1, 1]}, {"time": 1.0, "value": [1, 1, 1]}]}]})
    write_json(root, "Levels/Animation/LoadingBar", {
        "defaultState": "Fill",
        "states": [{"name": "Fill", "clip": "Levels/Animation/LoadingBarFill"}],
        "transitions": []})


def how_to_play(s, top):
    """How to steer and fire, over the dialogs and under the cover; a tap anywhere puts it away."""
    help_id = s.add("HowToPlay", top, canvas(900))
    screen = s.add("Screen", help_id, [
        rect(stretch=FULL), image(color=[0, 0, 0, 0.72], raycast=True),
        {"type": "Button", "fields": {"onClick": [{"target": {"ref": help_id}, "method": "HowToPlay.onTap"}]}}])
    size = (680, 600)
    p = place(s, "Panel", screen, (0, 0), [rect(size=size), image("UI/DialogPanel")])
    ribbon = place(s, "Ribbon", p, (0, size[1] / 2 - 20), [rect(size=(440, 106)), image("UI/DialogRibbon")])
    place(s, "Title", ribbon, (0, 6), [rect(size=(400, 80)), text(44), SHADOW, key("how_to_play")])
    place(s, "Touch", p, (-250, 150), [rect(size=(110, 110)), image("UI/Touch")])
    place(s, "TouchText", p, (60, 150), [rect(size=(480, 110)), text(32, align="MiddleLeft"), SHADOW,
                                         key("help_touch")])
    place(s, "Keys", p, (0, 30), [rect(size=(620, 90)), text(30), SHADOW, key("help_keys")])
    place(s, "Pad", p, (0, -80), [rect(size=(620, 90)), text(30), SHADOW, key("help_pad")])
    place(s, "Tap", p, (0, -210), [rect(size=(620, 50)), text(36, GOLD), SHADOW, key("help_tap")])
    s.objects[help_id - 1]["components"].append({"type": "HowToPlay", "fields": {"screen": {"ref": screen}}})


# --- Dialogs ------------------------------------------------------------------------------------

def dialog_root(s, name, behaviour, fields):
    fields = dict(fields)
    fields["hidingAnimation"] = "Dialogs/Animation/Hide"
    return s.add(name, components=canvas(10) + [
        {"type": "Animator", "fields": {"controller": "Dialogs/Animation/DialogAnimator"}},
        {"type": behaviour, "fields": fields}])


def panel(s, top, size, title_key):
    s.add("Dim", top, [rect(stretch=FULL), image(color=[0, 0, 0, 0.6], raycast=True)])
    p = s.add("Panel", top, [rect(size=size, safe=True), image("UI/DialogPanel", raycast=True)])
    ribbon = place(s, "Ribbon", p, (0, size[1] / 2 - 20), [rect(size=(440, 106)), image("UI/DialogRibbon")])
    place(s, "Title", ribbon, (0, 6), [rect(size=(400, 80)), text(44), SHADOW, key(title_key)])
    return p


def big_button(s, parent, name, position, sprite, icon, label_key, calls, size=(330, 124), label_size=38):
    b = place(s, name, parent, position, [rect(size=size), image(sprite, raycast=True),
                                          {"type": "Button", "fields": {"onClick": calls}},
                                          {"type": "ButtonSound"}])
    if icon:
        place(s, "Icon", b, (-size[0] / 2 + 62, 4), [rect(size=(72, 72)), image(icon)])
        place(s, "Label", b, (34, 4), [rect(size=(220, 80)), text(44), SHADOW, key(label_key)])
    else:
        place(s, "Label", b, (0, 4), [rect(size=(size[0] - 20, 80)), text(label_size), SHADOW, key(label_key)])
    return b


def settings_row(s, panel_id, panel_height):
    """Music, sound and vibration toggles and the language button, along the panel's bottom."""
    row = place(s, "Settings", panel_id, (0, -panel_height / 2 + 132), [rect(size=(560, 112))])
    toggles = [("Music", "ButtonToggleBgMusic", "UI/ToggleMusic", "music"),
               ("Sound", "ButtonToggleSound", "UI/ToggleSound", "sound"),
               ("Vibrate", "ButtonToggleVibrate", "UI/ToggleVibrate", "vibrate")]
    for i, (name, kind, sprite, label) in enumerate(toggles):
        b = place(s, name, row, (-210 + 140 * i, 0), [
            rect(size=(112, 112)), image(sprite + "On", raycast=True), {"type": "Button"},
            {"type": kind, "fields": {"on": sprite + "On", "off": sprite + "Off"}},
            {"type": "ButtonSound"}])
        place(s, "Label", b, (0, -76), [rect(size=(140, 40)), text(30), SHADOW, key(label)])
    lang = place(s, "Language", row, (210, 0), [
        rect(size=(112, 112)), image(raycast=True), {"type": "LocalizationImage", "fields": {"key": "language_icon"}},
        {"type": "Button"}, {"type": "ButtonSound"}])
    name = place(s, "Name", lang, (0, -76), [rect(size=(140, 40)), text(30), SHADOW])
    s.objects[lang - 1]["components"].append(
        {"type": "ButtonLanguage", "fields": {"language": {"ref": name}}})


def skip_button(s, parent, position, size):
    """The rewarded video that skips a lost level: a spinner until a video is ready."""
    b = place(s, "SkipLevel", parent, position, [
        rect(size=size), image("UI/ButtonGreen", raycast=True), {"type": "Button"},
        {"type": "ButtonSound"}, {"type": "ButtonShake", "fields": {"delay": 1}}])
    content = s.add("Content", b, [rect(stretch=FULL)])
    place(s, "Icon", content, (-size[0] / 2 + 52, 4), [rect(size=(64, 64)), image("UI/IconVideo")])
    place(s, "Label", content, (30, 4), [rect(size=(size[0] - 100, 80)), text(34), SHADOW,
                                         key("skip_level")])
    loading = s.add("Loading", b, [rect(stretch=FULL)], active=False)
    place(s, "Propeller", loading, (-size[0] / 2 + 52, 4), [
        rect(size=(56, 56)), image("UI/Propeller"), {"type": "CRotate", "fields": {"speed": -360}}])
    place(s, "Label", loading, (30, 4), [rect(size=(size[0] - 100, 80)), text(34), SHADOW,
                                         key("loading")])
    s.objects[b - 1]["components"].append({"type": "ButtonSkipLevel", "fields": {
        "VideoFrom": "skip_level", "loading": {"ref": loading}, "content": {"ref": content}}})


def result_panel(s, parent, top):
    """Stars, score, what it was made of, and the level's best: how the level went."""
    stars = []
    for i in range(3):
        stars.append(place(s, f"Star{i + 1}", parent, (-96 + 96 * i, top - 68),
                           [rect(size=(72, 72)), image("UI/StarOff")]))
    score = place(s, "Score", parent, (0, top - 136), [rect(size=(560, 54)), text(40, GOLD), SHADOW])
    detail = place(s, "Detail", parent, (0, top - 184), [rect(size=(590, 36)), text(30), SHADOW])
    best = place(s, "Best", parent, (0, top - 224), [rect(size=(590, 36)), text(30), SHADOW])
    s.objects[parent - 1]["components"].append({"type": "LevelResultPanel", "fields": {
        "star1": {"ref": stars[0]}, "star2": {"ref": stars[1]}, "star3": {"ref": stars[2]},
        "starOn": "UI/StarOn", "starOff": "UI/StarOff",
        "score": {"ref": score}, "detail": {"ref": detail}, "best": {"ref": best}}})


def level_dialog(root, path, name, behaviour, kind, title_key, button_sprite, icon, label_key, method):
    s = Scene()
    size = (620, 680)
    top = dialog_root(s, name, behaviour, {"dialogType": kind})
    p = panel(s, top, size, title_key)
    level_y = size[1] / 2 - 104
    place(s, "Level", p, (0, level_y), [rect(size=(520, 50)), text(40, GOLD), SHADOW,
                                        {"type": "LevelNumberText"}])
    result_panel(s, p, level_y)
    calls = [{"target": {"ref": top}, "method": method}]
    button_y = -72
    if kind == "win":
        big_button(s, p, "Next", (0, button_y), button_sprite, icon, label_key, calls, size=(330, 116))
    else:
        # A lost level can be played again or, for a rewarded video, skipped.
        big_button(s, p, "Retry", (-148, button_y), button_sprite, icon, label_key, calls, size=(268, 116))
        skip_button(s, p, (148, button_y), (268, 116))
    settings_row(s, p, size[1])
    s.write(root, path)


def pause_dialog(root):
    """Resume, the steering settings and the settings row; the game waits while it shows."""
    s = Scene()
    size = (700, 640)
    top = dialog_root(s, "DialogPause", "DialogPause", {"dialogType": "pause"})
    p = panel(s, top, size, "pause_title")
    # Resume in the middle; Quit, on the right, only where the platform lets a game close
    # itself (a desktop window).
    row = dict(size=(216, 110), label_size=34)
    big_button(s, p, "HowToPlay", (-232, 180), "UI/ButtonBlue", None, "how_to_play",
               [{"target": {"ref": top}, "method": "DialogPause.onHelp"}], **row)
    big_button(s, p, "Resume", (0, 180), "UI/ButtonGreen", None, "resume",
               [{"target": {"ref": top}, "method": "DialogPause.onResume"}], **row)
    quit = big_button(s, p, "Quit", (232, 180), "UI/ButtonRed", None, "quit",
                      [{"target": {"ref": top}, "method": "DialogPause.onQuit"}], **row)
    s.objects[top - 1]["components"][-1]["fields"]["quitButton"] = {"ref": quit}
    place(s, "SteeringLabel", p, (0, 98), [rect(size=(560, 40)), text(30, GOLD), SHADOW, key("steering")])
    # The bar is thin; the finger's area around it is as tall as a button, and reaches down
    # no further than the bar's own half, clear of the panel's centre as well.
    track = place(s, "Sensitivity", p, (-60, 68), [rect(size=(380, 108)),
                                                   image(color=[1, 1, 1, 0], raycast=True)])
    place(s, "Bar", track, (0, -20), [rect(stretch=((0, 0.5), (1, 0.5)), size=(0, 36)),
                                      image("UI/BarBack")])
    fill = place(s, "Fill", track, (0, -20), [rect(stretch=((0, 0.5), (1, 0.5)), size=(0, 36)), {"type": "Image", "fields": {
        "sprite": "UI/BarFill", "type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0,
        "fillAmount": 0.27, "raycastTarget": False}}])
    knob = place(s, "Knob", track, (0, -20), [rect(size=(56, 56)), image("UI/SliderKnob")])
    value = place(s, "Value", p, (220, 48), [rect(size=(150, 44)), text(32), SHADOW,
                                             {"type": "LevelNumberText", "fields": {"key": "steer_value"}}])
    s.objects[track - 1]["components"].append({"type": "SteeringSlider", "fields": {
        "fill": {"ref": fill}, "handle": {"ref": knob}, "value": {"ref": value}}})
    # Clear of the panel's centre, where a controller's finger comes down.
    invert = place(s, "InvertY", p, (-200, -62), [
        rect(size=(108, 108)), image("UI/ToggleInvertOff", raycast=True), {"type": "Button"},
        {"type": "ButtonToggleInvertY", "fields": {"on": "UI/ToggleInvertOn", "off": "UI/ToggleInvertOff"}},
        {"type": "ButtonSound"}])
    place(s, "Label", invert, (224, 0), [rect(size=(320, 40)), text(30, align="MiddleLeft"), SHADOW,
                                         key("invert_y")])
    settings_row(s, p, size[1])
    s.write(root, "Dialogs/pause")


def upgrade_dialog(root):
    s = Scene()
    size = (620, 500)
    top = dialog_root(s, "DialogUpgradeClient", "DialogUpgradeClient", {
        "dialogType": "UpgradeClient",
        "url": "https://play.google.com/store/apps/details?id=com.gunsight.game"})
    p = panel(s, top, size, "upgrade_title")
    place(s, "Message", p, (0, 40), [rect(size=(540, 150)), text(32), SHADOW, key("upgrade_message")])
    big_button(s, p, "Update", (-140, -150), "UI/ButtonGreen", None, "update",
               [{"target": {"ref": top}, "method": "DialogUpgradeClient.onClick"}], size=(250, 108))
    big_button(s, p, "Later", (140, -150), "UI/ButtonGrey", None, "later",
               [{"target": {"ref": top}, "method": "DialogUpgradeClient.noUpgrade"}], size=(250, 108))
    close = place(s, "TopClose", p, (size[0] / 2 - 20, size[1] / 2 - 20), [
        rect(size=(108, 108)), image("UI/ButtonRed", raycast=True),
        {"type": "Button", "fields": {"onClick": [{"target": {"ref": top}, "method": "Dialog.Close"}]}},
        {"type": "ButtonSound"}])
    s.add("Icon", close, [rect(size=(64, 64)), image("UI/IconClose")])
    s.objects[top - 1]["components"][-1]["fields"]["topClose"] = {"ref": close}
    s.write(root, "Dialogs/UpgradeClient")


def shop_dialog(root):
    s = Scene()
    size = (620, 440)
    top = dialog_root(s, "DialogShop", "Dialog", {"dialogType": "shop"})
    p = panel(s, top, size, "shop_title")
    place(s, "Message", p, (0, 50), [rect(size=(540, 120)), text(32), SHADOW, key("shop_empty")])
    # The store is not open yet: the purchase button is there, and a tap does nothing.
    buy = big_button(s, p, "RemoveAds", (-140, -130), "UI/ButtonBlue", None, "remove_ads", [],
                     size=(250, 108))
    s.objects[buy - 1]["components"].append(
        {"type": "ButtonIAP", "fields": {"productID": "remove_ads"}})
    big_button(s, p, "Close", (140, -130), "UI/ButtonGrey", None, "close",
               [{"target": {"ref": top}, "method": "Dialog.Close"}], size=(250, 108))
    s.write(root, "Dialogs/shop")


def dialog_animations(root):
    write_json(root, "Dialogs/Animation/Show", {
        "length": 0.3,
        "curves": [
            {"path": "Dim", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.25, "value": 0.6}]},
            {"path": "Panel", "property": "localScale",
             "keys": [{"time": 0, "value": [0.3, 0.3, 1]}, {"time": 0.2, "value": [1.08, 1.08, 1]},
                      {"time": 0.3, "value": [1, 1, 1]}]}]})
    write_json(root, "Dialogs/Animation/Hide", {
        "length": 0.22,
        "curves": [
            {"path": "Dim", "property": "alpha", "keys": [{"time": 0, "value": 0.6}, {"time": 0.22, "value": 0}]},
            {"path": "Panel", "property": "localScale",
             "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.06, "value": [1.06, 1.06, 1]},
                      {"time": 0.22, "value": [0.1, 0.1, 1]}]}]})


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    splash(root)
    loading(root)
    persistent_root(root)
    level_dialog(root, "Dialogs/win", "DialogWin", "DialogWin", "win", "win_title", "UI/ButtonGreen",
                 "UI/IconNext", "next", "DialogWin.onNext")
    level_dialog(root, "Dialogs/fail", "DialogFail", "DialogFail", "fail", "fail_title", "UI/ButtonBlue",
                 "UI/IconRetry", "retry", "DialogFail.onReplay")
    pause_dialog(root)
    upgrade_dialog(root)
    shop_dialog(root)
    dialog_animations(root)


if __name__ == "__main__":
    main()
