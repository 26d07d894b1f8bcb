package com.panandplate.game;

// A stand-in host activity for the JNI tests: records every call the game makes.
public class AppActivity {
    public static int fullScreenAds = 0;
    public static int rewardedVideos = 0;
    public static int urlCalls = 0;
    public static String lastUrl = null;
    public static int ratioCalls = 0;
    public static float ratio = 0.0f;

    public static void openURL(String url) {
        urlCalls++;
        lastUrl = url;
    }

    public static void ShowFullScreenAd() {
        fullScreenAds++;
    }

    public static void ShowRewardedVideo() {
        rewardedVideos++;
    }

    public static float getAdScaleRatio() {
        ratioCalls++;
        return ratio;
    }
}
