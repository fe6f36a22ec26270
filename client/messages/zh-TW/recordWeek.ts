import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{year}年{month}月 第{week}週',
    prev: '上一週',
    next: '下一週',
    weekdays: {
      '0': '週日',
      '1': '週一',
      '2': '週二',
      '3': '週三',
      '4': '週四',
      '5': '週五',
      '6': '週六',
    },
    modes: {
      records: '記錄',
      todos: '待辦',
      both: '對照',
    },
    hintRecords: '雙擊空白處新增日程',
    hintTodos: '雙擊空白處新增待辦',
    plan: '計畫',
    actual: '實際',
    loadFailed: '週視圖記錄載入失敗，請重試。',
    retry: '重試',
    moved: '已更新時間',
    moveFailed: '時間更新失敗，請重試。',
    newRecord: '新增日程',
    newTodo: '新增待辦',
    created: '已建立新日程',
    todoCreated: '已建立待辦',
    createFailed: '建立日程失敗',
  },
} satisfies MessageTree
