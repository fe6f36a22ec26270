import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: '最新のダウンロード情報を取得中',
    title: 'アプリのダウンロードとインストール',
    failed: 'ダウンロード情報を取得できません',
    retry: '再試行',
    format: 'ダウンロード情報の形式が正しくありません',
    invalid: 'ダウンロード項目が無効です',
    version: 'バージョン {version}',
    loadingVersion: 'バージョンを取得中…',
    platformUnavailable: 'このプラットフォームのダウンロード情報はまだありません',
    note: '各アプリは個別に更新されます。Web 版のバージョンは同じバージョンのインストーラーがあることを意味しません。',
    checksums: 'SHA-256 チェックサムを見る',
    macHint: 'macOS 12+ · Intel / Apple シリコン対応',
    macNote: '未公証 · インストール前に説明をお読みください',
    winHint: 'x64 インストーラー · WebView2 ランタイムが必要',
    winNote: '未署名 · インストール前に説明をお読みください',
    iosHint: '既存のストアから入手できます。互換性はストアの表示に従います',
    androidHint: 'Android 7.0+ · 公開中の APK',
    androidNote: 'Android のインストール手順と解説動画は下にあります',
    opensInBrowser: '（ブラウザーで開きます）',
  },
} satisfies MessageTree
