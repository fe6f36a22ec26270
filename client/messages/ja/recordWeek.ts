import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{year}年{month}月 第{week}週',
    prev: '前の週',
    next: '次の週',
    weekdays: {
      '0': '日',
      '1': '月',
      '2': '火',
      '3': '水',
      '4': '木',
      '5': '金',
      '6': '土',
    },
    modes: {
      records: '記録',
      todos: 'タスク',
      both: '対照',
    },
    hintRecords: '空き時間をダブルクリックで予定を追加',
    hintTodos: '空き時間をダブルクリックでタスクを追加',
    plan: '計画',
    actual: '実績',
    loadFailed: '週表示の記録を読み込めませんでした。もう一度お試しください。',
    retry: '再試行',
    moved: '時間を更新しました',
    moveFailed: '時間を更新できませんでした。もう一度お試しください。',
    newRecord: '新しい予定',
    newTodo: '新しいタスク',
    created: '予定を作成しました',
    todoCreated: 'タスクを作成しました',
    createFailed: '予定を作成できませんでした',
  },
} satisfies MessageTree
