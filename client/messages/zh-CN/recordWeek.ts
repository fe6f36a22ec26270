import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{year}年{month}月 第{week}周',
    prev: '上一周',
    next: '下一周',
    weekdays: {
      '0': '周日',
      '1': '周一',
      '2': '周二',
      '3': '周三',
      '4': '周四',
      '5': '周五',
      '6': '周六',
    },
    modes: {
      records: '记录',
      todos: '待办',
      both: '对照',
    },
    hintRecords: '双击空白处新建日程',
    hintTodos: '双击空白处新建待办',
    plan: '计划',
    actual: '实际',
    loadFailed: '周视图记录加载失败，请重试。',
    retry: '重试',
    moved: '已更新时间',
    moveFailed: '时间更新失败，请重试。',
    newRecord: '新建日程',
    newTodo: '新建待办',
    created: '已创建新日程',
    todoCreated: '已创建待办',
    createFailed: '创建日程失败',
  },
} satisfies MessageTree
