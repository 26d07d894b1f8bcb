package com.panandplate.game;

// A host activity whose methods throw: the game must go on with the exception cleared.
public class ThrowingActivity {
    public static void ShowFullScreenAd() {
        throw new IllegalStateException("no advertisement today");
    }

    public static float getAdScaleRatio() {
        throw new IllegalStateException("no video today");
    }
}
