import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: '시간 오름차순',
      orderDesc: '시간 내림차순',
      orderTitle: '시간 축 방향 전환: 오름차순은 00:00이 위, 내림차순은 24:00이 위',
      details: '기록 상세 보기',
      moveLabel: '드래그하여 조정',
      moveTitle:
        '강조 상자를 드래그하면 길이는 그대로 두고 시간 전체를 옮길 수 있습니다. 패널에서 시작·종료 시간을 바꿀 수도 있습니다. 드래그 중 Esc를 누르면 원래대로 돌아갑니다.',
      wake: '{time} 체크인',
      wakeStatus: '{time} 체크인 · 기록 시간에 포함되지 않음',
      liveRange: '{start} – {end} · {duration}',
      imageMark: '이미지 포함',
      linkMark: '할 일과 연결됨',
      lane: '타임 캔버스, 화살표 키로 위아래 이동',
    },
  },
} satisfies MessageTree
