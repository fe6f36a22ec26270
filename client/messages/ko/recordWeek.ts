import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{year}년 {month}월 {week}주차',
    prev: '이전 주',
    next: '다음 주',
    weekdays: {
      '0': '일',
      '1': '월',
      '2': '화',
      '3': '수',
      '4': '목',
      '5': '금',
      '6': '토',
    },
    modes: {
      records: '기록',
      todos: '할 일',
      both: '대조',
    },
    hintRecords: '빈 곳을 더블 클릭하여 일정 추가',
    hintTodos: '빈 곳을 더블 클릭하여 할 일 추가',
    plan: '계획',
    actual: '실제',
    loadFailed: '주간 기록을 불러오지 못했습니다. 다시 시도해 주세요.',
    retry: '다시 시도',
    moved: '시간을 업데이트했습니다',
    moveFailed: '시간을 업데이트하지 못했습니다. 다시 시도해 주세요.',
    newRecord: '새 일정',
    newTodo: '새 할 일',
    created: '새 일정을 만들었습니다',
    todoCreated: '할 일을 만들었습니다',
    createFailed: '일정을 만들지 못했습니다',
  },
} satisfies MessageTree
