import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: '正在取得最新用戶端下載資訊',
    title: '用戶端下載與安裝',
    failed: '下載資訊暫時無法使用',
    retry: '重試',
    format: '下載資訊格式不正確',
    invalid: '下載入口無效',
    version: '版本 {version}',
    loadingVersion: '正在取得版本…',
    platformUnavailable: '該平台下載資訊暫不可用',
    note: '每個用戶端各自更新；網頁版的版本號並不代表有同一版本的安裝包。',
    checksums: '查看 SHA-256 校驗值',
    macHint: 'macOS 12+ · Intel / Apple 晶片通用',
    macNote: '未公證 · 安裝前請閱讀說明',
    winHint: 'x64 安裝包 · 需 WebView2 執行環境',
    winNote: '未簽署 · 安裝前請閱讀說明',
    iosHint: '沿用現有商店入口，相容性以商店為準',
    androidHint: 'Android 7.0+ · 現有公開 APK',
    androidNote: '下方保留 Android 安裝步驟和教學影片',
    opensInBrowser: '（在瀏覽器中開啟）',
  },
} satisfies MessageTree
