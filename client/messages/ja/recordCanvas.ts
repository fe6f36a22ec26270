import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: '時間の昇順',
      orderDesc: '時間の降順',
      orderTitle: '時間軸の向きを切り替え：昇順は 00:00 が上、降順は 24:00 が上',
      details: '記録の詳細を見る',
      moveLabel: 'ドラッグで調整',
      moveTitle:
        'ハイライト枠をドラッグすると長さはそのままで時間全体を移動できます。パネルで開始・終了時刻を変更することもできます。ドラッグ中に Esc で元に戻します。',
      wake: '{time} チェックイン',
      wakeStatus: '{time} チェックイン · 記録時間には含まれません',
      liveRange: '{start} – {end} · {duration}',
      imageMark: '画像あり',
      linkMark: 'タスクに関連付け済み',
      lane: 'タイムキャンバス。矢印キーで上下にスクロールできます',
    },
  },
} satisfies MessageTree
