package com.panandplate.game;

// A host activity that lacks the video methods and has openURL with the wrong signature.
public class PartialActivity {
    public static int fullScreenAds = 0;
    public static int urlCalls = 0;

    public static void ShowFullScreenAd() {
        fullScreenAds++;
    }

    public static void openURL(int code) {
        urlCalls++;
    }

    // Same name as the host method but an int result: a lookup by signature must not find it.
    public static int getAdScaleRatio() {
        return 1;
    }
}
