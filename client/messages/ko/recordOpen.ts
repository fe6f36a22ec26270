import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: '그래도 저장',
      pendingCancel: '취소',
    },
    open: {
      card: '진행 중인 기록',
      label: '진행 중 · {start} 시작 · {elapsed} 경과',
      startOnDay: '{month}월 {day}일 {time}',
      elapsedHours: '{hours}시간 {minutes}분',
      elapsedMinutes: '{minutes}분',
      overdue: '24시간이 지났습니다. 버린 뒤 입력란에 시작과 종료 시간을 모두 적어 기록하세요.',
      end: '종료',
      discard: '버리기',
      keep: '유지',
      discardPrompt: '버리면 기록이 만들어지지 않습니다',
      endPrompt: '{time}에 「{content}」을(를) 종료할까요?',
      cancel: '취소',
      continue: '계속 진행',
      endAt: '{time}에 종료',
      tooShort: '종료 시간은 시작 시간보다 최소 1분 뒤여야 합니다',
      tooLong: '진행 중인 지 24시간이 넘었습니다. 버린 뒤 입력란에 전체 시간을 적어 기록하세요',
      started: '시작함: {content} ({time}부터 진행 중)',
      ended: '기록함: {content} ({start}-{end})',
      endFailed: '종료하지 못했습니다. 다시 시도하세요',
      actionFailed: '작업에 실패했습니다. 다시 시도하세요',
    },
  },
} satisfies MessageTree
