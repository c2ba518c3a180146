; The demo in Japanese (code page 932): the same game as ../main.asm with its
; texts in Japanese, assembled with sciasm --codepage 932.
; 星夜小径 (A Path under the Stars): the Vomarin demo game.
;
; A short visual novel that shows what a game of this engine does: a title
; screen of picture buttons, a name typed into the input box, revealed messages
; with the blinking click mark, a choice that changes the story, wipes, layered
; characters with masks and opacity, a sound effect and a voice on their own
; channels, CD music, volumes kept in the settings store, a save file, an
; ending and a clean quit.
;
; Bitmap slots
;   0 screen            1 background layer     2 first character layer
;   3 second character  4 message and menu layer
;   5 title  6 park  7 street  8 lake  9 ending     (pictures, not shown)
;   10 button pictures  11 message panel  12 girl  13 boy
;   14 the message layer with an empty panel: what lies under the click mark
; Font slots
;   0 messages (SimHei, the default face)   1 speaker names (a Japanese face,
;   named in Shift-JIS as the original games did)   2 the big title
; Variables
;   g0 results of file and archive commands   g1 hot-spot choice   g2 toggles
;   g3 the story's branch (0 street, 1 lake)  g4 scratch   g10 music volume
;   g11 sound volume (0-10 each)   s0 the player's name   s1-s3 speaker and
;   lines for `say`   s4 menu lines   s14 face name   s15 the CD's label

        CheckVersion 0

; Volumes from the settings store; the first run finds none and takes 8.
        SelectRegistryKey "VomarinDemo"
        ReadRegistryNumber "Volumes", g9
        ReadRegistryNumber "MusicVolume", g10
        ReadRegistryNumber "SoundVolume", g11
        JumpIfNotEqual g9, 0, have_settings
        Assign g10, 8
        Assign g11, 8
have_settings:

        AssignText s15, ""
        OpenSystem 640, 480, 2, 20, s15, g0
        SetWindowTitle "星夜の小径 - Vomarin デモ"
        OpenImageArchive 0, g0, "images.arc"
        OpenAudioArchive 0, g0, "sounds.arc"

        CreateBitmap 0, 640, 480, 0
        CreateBitmap 1, 640, 480, 0
        CreateBitmap 2, 640, 480, 1
        CreateBitmap 3, 640, 480, 1
        CreateBitmap 4, 640, 480, 1
        CreateBitmap 14, 640, 480, 1
        FillBitmap 2, 0, 0, 0, 0
        FillBitmap 3, 0, 0, 0, 0
        FillBitmap 4, 0, 0, 0, 0
        FillBitmap 14, 0, 0, 0, 0
        LoadImage 5, 0, 0, g0
        LoadImage 6, 0, 1, g0
        LoadImage 7, 0, 2, g0
        LoadImage 8, 0, 3, g0
        LoadImage 9, 0, 4, g0
        LoadImage 10, 0, 5, g0
        LoadImage 11, 0, 6, g0
        LoadImage 12, 0, 7, g0
        LoadImage 13, 0, 8, g0
        CopyBitmapRect 14, 11, 20, 340, 0, 0, 600, 130
        SetLayers 4
        ShowLayer 1, 1
        ShowLayer 2, 1
        ShowLayer 3, 1
        ShowLayer 4, 1

; Fonts: 24 pixels for messages, 22 for names, 48 for the title.
        SetFontAttributes 0, 12, 24, 0, 0, 0, 0
        AssignText s14, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"  ; ＭＳ ゴシック
        SetFontFaceFromString 1, s14
        SetFontAttributes 1, 11, 22, 9, 0, 0, 0
        SetFontAttributes 2, 24, 48, 9, 0, 0, 0
        SetClickCompletes 1

; The button labels are drawn once into the button pictures.
        SetMessageTextStyle 10, 2
        SetMessageTextColor 10, 255, 255, 255
        SetMessageShadowColor 10, 60, 20, 40
        AssignText s4, "はじめから"
        Assign g4, 10
        Call label_button
        AssignText s4, "つづきから"
        Assign g4, 54
        Call label_button
        AssignText s4, "設定"
        Assign g4, 98
        Call label_button
        AssignText s4, "終了"
        Assign g4, 142
        Call label_button

        Call apply_volumes
        PlayCdTrack 2, 0

; ---- the title screen ------------------------------------------------------
title:
        SetRevealSpeed 0
        FillBitmap 2, 0, 0, 0, 0
        FillBitmap 3, 0, 0, 0, 0
        SetBitmapOpacity 2, -1
        SetBitmapOpacity 3, -1
        FillBitmap 4, 0, 0, 0, 0
        CopyBitmap 1, 5
        SetMessageTextStyle 4, 2
        SetMessageShadowColor 4, 40, 10, 20
        SetMessageTextColor 4, 200, 240, 255
        SetMessagePen 4, 224, 110
        ShowText 4, 2, "星夜の小径"
        SetMessageTextColor 4, 255, 220, 220
        SetMessagePen 4, 232, 170
        ShowText 4, 0, "Vomarin デモゲーム"
        BeginHotspotMenu 0x05, 4
        DefineHotspot 0, 10, 220, 220, 0, 0, 200, 0, 0, 0, 200, 0, 200, 44
        DefineHotspot 1, 10, 220, 270, 0, 44, 200, 44, 0, 44, 200, 44, 200, 44
        DefineHotspot 2, 10, 220, 320, 0, 88, 200, 88, 0, 88, 200, 88, 200, 44
        DefineHotspot 3, 10, 220, 370, 0, 132, 200, 132, 0, 132, 200, 132, 200, 44
        RunHotspotMenu g1, g2
        JumpIfEqual g1, 0, new_game
        JumpIfEqual g1, 1, load_game
        JumpIfEqual g1, 2, settings
        JumpIfEqual g1, 3, quit
        Jump title

quit:
        PlaySoundClip 0, 0, 0, 1
        SetMessageCaption "星夜の小径"
        SetMessageText "ゲームを終了しますか？"
        AskMessageBox g4, 4, 2, 0
        JumpIfNotEqual g4, 5, title
        StopCdAudio
        EndAllTasks

; ---- settings: two volumes, kept in the settings store ---------------------
settings:
        PlaySoundClip 0, 0, 0, 1
settings_again:
        FillBitmap 4, 0, 0, 0, 0
        FillBitmapRect 4, 140, 80, 360, 320, 40, 20, 30, 200
        SetMessageTextStyle 4, 0
        SetMessageTextColor 4, 255, 255, 255
        SetMessagePen 4, 260, 100
        ShowText 4, 0, "設  定"
        SetMessagePen 4, 180, 140
        ShowText 4, 0, "音楽音量 #G10    効果音量 #G11"
        GetFaceCount g4
        SetMessagePen 4, 180, 360
        ShowText 4, 1, "日本語フォント：#G04 種"
        BeginChoiceMenu 4, 0
        SetChoiceNormalColors 220, 220, 220, 0, 0, 0, 0, 0, 0
        SetChoiceHighlightColors 120, 240, 255, 0, 0, 0, 0, 0, 0
        SetChoiceChosenColors 80, 160, 255, 0, 0, 0, 0, 0, 0
        AssignText s4, "音楽音量 上げる"
        AddChoice 0, 200, 190, s4
        AssignText s4, "音楽音量 下げる"
        AddChoice 1, 200, 224, s4
        AssignText s4, "効果音量 上げる"
        AddChoice 2, 200, 258, s4
        AssignText s4, "効果音量 下げる"
        AddChoice 3, 200, 292, s4
        AssignText s4, "タイトルへ"
        AddChoice 4, 200, 326, s4
        RunChoiceMenu g4
        JumpIfEqual g4, 0, music_up
        JumpIfEqual g4, 1, music_down
        JumpIfEqual g4, 2, sound_up
        JumpIfEqual g4, 3, sound_down
        Jump title
music_up:
        JumpIfEqual g10, 10, settings_again
        AddTo g10, 1
        Jump store_volumes
music_down:
        JumpIfEqual g10, 0, settings_again
        SubtractFrom g10, 1
        Jump store_volumes
sound_up:
        JumpIfEqual g11, 10, settings_again
        AddTo g11, 1
        Jump store_volumes
sound_down:
        JumpIfEqual g11, 0, settings_again
        SubtractFrom g11, 1
store_volumes:
        WriteRegistryNumber "MusicVolume", g10
        WriteRegistryNumber "SoundVolume", g11
        WriteRegistryNumber "Volumes", 1
        Call apply_volumes
        PlaySoundClip 0, 0, 0, 1
        Jump settings_again

; ---- loading the save file --------------------------------------------------
load_game:
        PlaySoundClip 0, 0, 0, 1
        ReadBlockFile 1, g0, "save1.dat"
        JumpIfNotEqual g0, 0, no_save
        ReadBlockDword 1, 60, g4
        JumpIfNotEqual g4, 20240, no_save
        ReadBlockDword 1, 0, g3
        ReadBlockByte 1, 4, s0
        FillBitmap 4, 0, 0, 0, 0
        CopyBitmap 1, 6
        Jump after_choice
no_save:
        ShowMessageBox "星夜の小径", "セーブデータがありません。"
        Jump title

; ---- the story ---------------------------------------------------------------
new_game:
        PlaySoundClip 0, 0, 0, 1
        FillBitmap 4, 0, 0, 0, 0
        Call clear_panel
        SetMessageTextStyle 4, 0
        SetMessageTextColor 4, 255, 255, 255
        SetMessagePen 4, 44, 356
        ShowText 4, 0, "名前を入力してエンターで決定："
        AssignText s0, "林風"
        RequestTextInput 4, 0, 44, 396, s0, 16
        TextLength g4, s0
        JumpIfNotEqual g4, 0, named
        AssignText s0, "林風"
named:
        FillBitmap 4, 0, 0, 0, 0
        SetWipeSpeed 1, 30
        StartWipe 1, 6, 0, 0, 0, 0, 0, 640, 480     ; dither into the park

        AssignText s1, "語り"
        AssignText s2, "春の夕暮れ、公園にほのかな花の香り。"
        AssignText s3, "#S00 はベンチで人を待っている。"
        Call say

        ; She comes in: the chime, then her picture fades up through opacity.
        PlaySoundClip 0, 0, 0, 1
        CopyBitmapRect 2, 12, 60, 80, 0, 0, 240, 400
        Assign g4, 0
        LoopStart 7
        AddTo g4, 32
        SetBitmapOpacity 2, g4
        Wait 60
        LoopEnd
        SetBitmapOpacity 2, -1

        PlaySoundClip 1, 0, 1, 1                   ; her voice, on its own channel
        AssignText s1, "小雪"
        AssignText s2, "#S00！待たせちゃった？"
        AssignText s3, ""
        Call say

        AssignText s1, "#S00"
        AssignText s2, "ううん、今来たところ。"
        Call say

        AssignText s1, "小雪"
        AssignText s2, "今日の空はきれいだね。"
        AssignText s3, "これからどこへ行こうか？"
        Call say

choose:
        Call clear_panel
        SetMessageTextStyle 4, 0
        SetMessageTextColor 4, 255, 255, 255
        SetMessagePen 4, 44, 352
        ShowText 4, 0, "どこへ？"
        BeginChoiceMenu 4, 0
        SetChoiceNormalColors 230, 230, 230, 0, 0, 0, 0, 0, 0
        SetChoiceHighlightColors 100, 230, 255, 0, 0, 0, 0, 0, 0
        SetChoiceChosenColors 80, 160, 255, 0, 0, 0, 0, 0, 0
        AssignText s4, "街の灯りを見に"
        AddChoice 0, 80, 386, s4
        AssignText s4, "湖へ月を見に"
        AddChoice 1, 80, 420, s4
        RunChoiceMenu g3
        JumpIfEqual g3, 255, choose

        ; The choice is saved: the branch, the name, and a mark that tells a
        ; save of this game from any other file.
        CreateWorkBlock 1, 64
        WriteBlockDword 1, 0, g3
        WriteBlockByte 1, 4, s0
        WriteBlockDword 1, 60, 20240
        WriteBlockFile 1, g0, "save1.dat"

after_choice:
        JumpIfEqual g3, 1, lake

; The street: the sweep wipe, and a friend on the second character layer.
        SetWipeSpeed 1, 20
        StartWipe 1, 7, 6, 0, 0, 0, 0, 640, 480
        FillBitmap 3, 0, 0, 0, 0
        CopyBitmapRect 3, 13, 360, 80, 0, 0, 240, 400
        PlaySoundClip 1, 0, 1, 0                   ; the friend's voice, looping
        AssignText s1, "哲"
        AssignText s2, "よう、#S00、小雪！"
        AssignText s3, "二人も灯りを見に？"
        Call say
        FadeOutSound 1
        AssignText s1, "小雪"
        AssignText s2, "街の提灯がきれい。"
        AssignText s3, "今度は三人で来よう。"
        Call say
        Jump ending

; The lake: row blinds, and her picture half seen in the moonlight.
lake:
        SetWipeSpeed 1, 60
        StartWipe 1, 8, 1, 0, 0, 0, 0, 640, 480
        SetBitmapOpacity 2, 170
        PlaySoundClip 1, 0, 1, 1
        AssignText s1, "小雪"
        AssignText s2, "湖に月が二つあるね。"
        AssignText s3, "空に一つ、水に一つ。"
        Call say
        AssignText s1, "#S00"
        AssignText s2, "……うん、静かだね。"
        AssignText s3, ""
        Call say

ending:
        FillBitmap 3, 0, 0, 0, 0
        AssignText s1, "語り"
        AssignText s2, "あの夜の風を、#S00 は忘れない。"
        AssignText s3, ""
        Call say
        FillBitmap 2, 0, 0, 0, 0
        FillBitmap 3, 0, 0, 0, 0
        FillBitmap 4, 0, 0, 0, 0
        SetWipeSpeed 1, 40
        StartWipe 1, 9, 4, 0, 0, 0, 0, 640, 480     ; column blinds into the dawn
        SetRevealSpeed 0
        SetMessageTextStyle 4, 2
        SetMessageShadowColor 4, 230, 250, 255
        SetMessageTextColor 4, 90, 40, 120
        SetMessagePen 4, 296, 160
        ShowText 4, 2, "終"
        SetMessagePen 4, 212, 240
        ShowText 4, 0, "Vomarin デモをありがとう"
        ; Outside the panel the mark is erased back to transparency.
        StartCursorClickWait 4, 0, 14, 0, 0, "▼▽"
        Jump title

; ---- subroutines -----------------------------------------------------------

; One message: s1 the speaker, s2 and s3 two lines revealed one character at
; a time, then the blinking mark until the player clicks.
say:
        Call clear_panel
        SetRevealSpeed 0
        SetMessageTextStyle 4, 0
        SetMessageTextColor 4, 150, 210, 255
        SetMessagePen 4, 44, 350
        ShowText 4, 1, s1
        SetMessageTextColor 4, 255, 255, 255
        SetRevealSpeed 40
        SetMessagePen 4, 44, 384
        ShowText 4, 0, s2
        SetMessagePen 4, 44, 418
        ShowText 4, 0, s3
        StartCursorClickWait 4, 0, 14, 120, 420, "▼▽"
        Return

; The empty message panel on the message layer.
clear_panel:
        FillBitmapRect 4, 20, 340, 600, 130, 0, 0, 0, 0
        CopyBitmapRect 4, 11, 20, 340, 0, 0, 600, 130
        Return

; The label s4 on both pictures of the button whose top is g4.
label_button:
        SetMessagePen 10, 60, g4
        ShowText 10, 0, s4
        SetMessagePen 10, 260, g4
        ShowText 10, 0, s4
        Return

; Volumes 0-10 onto the CD and wave lines (0-32767).
apply_volumes:
        Assign g4, g10
        MultiplyBy g4, 3276
        SetCdVolume g4
        Assign g4, g11
        MultiplyBy g4, 3276
        SetWaveVolume g4
        Return
