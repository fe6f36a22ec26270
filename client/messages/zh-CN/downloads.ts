import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: '正在获取最新客户端下载信息',
    title: '客户端下载与安装',
    failed: '下载信息暂时不可用',
    retry: '重试',
    format: '下载信息格式不正确',
    invalid: '下载入口无效',
    version: '版本 {version}',
    loadingVersion: '正在获取版本…',
    platformUnavailable: '该平台下载信息暂不可用',
    note: '每个客户端各自更新；网页版的版本号并不代表有同一版本的安装包。',
    checksums: '查看 SHA-256 校验值',
    macHint: 'macOS 12+ · Intel / Apple 芯片通用',
    macNote: '未公证 · 安装前请阅读说明',
    winHint: 'x64 安装包 · 需 WebView2 运行环境',
    winNote: '未签名 · 安装前请阅读说明',
    iosHint: '沿用现有商店入口，兼容性以商店为准',
    androidHint: 'Android 7.0+ · 现有公开 APK',
    androidNote: '下方保留 Android 安装步骤和教学视频',
    opensInBrowser: '（在浏览器中打开）',
  },
} satisfies MessageTree
