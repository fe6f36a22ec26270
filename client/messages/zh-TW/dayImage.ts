import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: '導出今日時間軸',
    title: '導出今日時間軸',
    themes: '背景主題',
    preview: '預覽（手機版 9:16，長圖自動延伸）',
    download: '下載圖片',
    close: '關閉',
    failed: '圖片生成失敗，請重試。',
    theme: {
      light: '簡約白',
      dark: '深色夜',
      warm: '暖紙棕',
      aurora: '極光紫',
      ocean: '海洋藍',
      dotgrid: '網格紙',
      neon: '霓虹漸變',
    },
  },
} satisfies MessageTree
