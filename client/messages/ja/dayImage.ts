import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: '今日のタイムラインを書き出す',
    title: '今日のタイムラインを書き出す',
    themes: '背景テーマ',
    preview: 'プレビュー（スマホ 9:16、長い日は自動で延長）',
    download: '画像をダウンロード',
    close: '閉じる',
    failed: '画像を作成できませんでした。もう一度お試しください。',
    theme: {
      light: 'シンプルホワイト',
      dark: 'ダークナイト',
      warm: '温かい紙',
      aurora: 'オーロラパープル',
      ocean: 'オーシャンブルー',
      dotgrid: '方眼紙',
      neon: 'ネオングラデーション',
    },
  },
} satisfies MessageTree
