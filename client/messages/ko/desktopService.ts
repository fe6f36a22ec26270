import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: '로컬 서비스를 사용할 수 없음',
    portTaken:
      '포트 3000을 다른 프로그램이 사용 중이며, 이 컴퓨터에 있는 당신의 栗舟 서비스임을 증명하지 못합니다. 비밀번호와 로그인 정보를 보호하기 위해 앱은 그 프로그램에 아무것도 보내지 않습니다.',
    failed: '로컬 서비스를 시작하지 못했습니다: {detail}',
    consequence:
      '栗舟이 로컬 서비스 없이 실행 중입니다. 지금은 로그인할 수 없고 로컬 기록과 할 일도 읽을 수 없지만 데이터는 안전합니다. 포트를 사용 중인 프로그램을 닫거나 문제를 해결한 뒤 栗舟을 다시 시작하세요.',
    dismiss: '확인',
  },
} satisfies MessageTree
