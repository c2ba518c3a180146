; The demo game's first script: sums the squares of 1..10 in a loop and shows
; the result in a message box, then ends. (The full demo game replaces this.)
        Assign      g0, 0           ; the sum
        Assign      g1, 1           ; the counter
        LoopStart   10
        Assign      g2, g1
        MultiplyBy  g2, g1
        AddTo       g0, g2
        AddTo       g1, 1
        LoopEnd
        AssignText  s0, "1 到 10 的平方和 = "
        AddTo       s0, g0
        ShowValueBox "Vomarin", s0
        EndAllTasks
