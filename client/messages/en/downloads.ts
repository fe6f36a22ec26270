import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: 'Fetching the latest download information',
    title: 'Download and install',
    failed: 'Download information is unavailable',
    retry: 'Retry',
    format: 'The download information is malformed',
    invalid: 'A download entry is invalid',
    version: 'Version {version}',
    loadingVersion: 'Fetching version…',
    platformUnavailable: 'No download for this platform yet',
    note: "Each app is updated on its own; the web app's version does not mean an installer of the same version exists.",
    checksums: 'View SHA-256 checksums',
    macHint: 'macOS 12+ · Intel and Apple silicon',
    macNote: 'Not notarised · read the notes before installing',
    winHint: 'x64 installer · needs the WebView2 runtime',
    winNote: 'Unsigned · read the notes before installing',
    iosHint: 'Through the existing store listing; the store decides compatibility',
    androidHint: 'Android 7.0+ · the public APK',
    androidNote: 'Installation steps and a video for Android are below',
    opensInBrowser: '(opens in the browser)',
  },
} satisfies MessageTree
