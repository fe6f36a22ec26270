import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: 'サブタスク {done}/{all}',
    markDone: '完了にする',
    delete: '削除',
    focus: '集中',
    seriesDeleteWarning:
      '今後の繰り返しだけを止めて履歴を残せます。「すべて削除」で繰り返しタスク全体と履歴が削除されます。',
    expandSubtasks: 'サブタスクを表示（完了 {completed}/{total}）',
    collapseSubtasks: 'サブタスクを隠す',
    deleteFailed: '削除に失敗しました。もう一度お試しください',
  },
} satisfies MessageTree
